// The form data helpers: dates in their text form and in every local zone, the failure step of the exchange,
// check-box-gated values, bit sets over check boxes, and the doubling of ampersands.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <cstring>
#include <ctime>
#include <functional>

#include "afxres.h"
#include "dialog_fixture.h"
#include "formdata.h"
#include "module.h"
#include "resource.h"
#include "resource_module.h"
#include "resource_templates.h"
#include "test_env.h"

namespace {

using test_env::ScopedEnv;

// The local zone for one test, as the C library reads it from TZ.
class ScopedZone {
public:
    // The member initialiser has already set TZ when the body runs, so tzset picks up the new
    // zone. Without that call mktime or localtime_r might go on with the zone read earlier.
    explicit ScopedZone(const char* pszZone) : m_env("TZ", std::string(pszZone)) { tzset(); }
    ~ScopedZone() { tzset(); }

private:
    ScopedEnv m_env;
};

constexpr int32_t kMarch4th2010 = 1267660800; // midnight UTC
// The same midnight counted in days since 1 January 1970: 14672 * 86400 = 1267660800.
constexpr DWORD kMarch4th2010Day = 14672;
constexpr int32_t kJanuary15th2010 = 1263513600;
constexpr DWORD kJanuary15th2010Day = 14624;

TEST(ParseDate, AcceptsAndRefusesTextAsTheCalendarAndTheLatestDateSay) {
    // ParseDate gives local midnight, so the zone is fixed to make the expected values plain
    // multiples of 86400.
    ScopedZone zone("UTC");
    const struct {
        const char* text;
        // Refused text gives 0, which is also midnight of 1 January 1970 in UTC. The rows with -1
        // have a month that carries the date out of reach: month 99 of 2035 is eight years and
        // three months on, March 2043.
        int32_t expected;
    } rows[] = {
        {"2/5/2036", 2085782400},
        {"2/6/2036", 0},
        {"3/1/2036", 0},
        {"12/31/1969", 0},
        {"1/0/2000", 0},
        {"1/32/2000", 0},
        {"13/1/2000", 978307200}, // the month runs into 1 January 2001
        {"2/30/2001", 983491200}, // the day runs into 2 March 2001
        {"3/4", 952128000},       // no year reads as 0: 2000
        {"3/4/36", 0},
        {"3/4/37", 0},
        {"3/4/70", 5356800},
        {"", 0},
        {"3/4/2010", kMarch4th2010},
        {"3-4-10", kMarch4th2010},
        {"03.04.2010", kMarch4th2010},
        {"3 / 4 / 2010", kMarch4th2010},
        {"on 3/4/2010, noon", kMarch4th2010},
        {"99/1/2035", -1},          // 2043 does not fit a 32-bit time value
        {"0/1/1970", -1},           // December 1969
        {"99999999999/1/2000", -1}, // a month too long for an int is no overflow
        {"1/99999999999/2000", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ParseDate(row.text), row.expected) << '"' << row.text << '"';
}

TEST(RenderDate, ShowsUtcMonthDayYearAndTheLatestDateForValuesOutsideTheRange) {
    const struct {
        // The day changes exactly at midnight UTC: 86399 is the last second of 1 January and 86400
        // the first of 2 January. Negative values do not turn into dates before 1970 but show the
        // latest date, as INT32_MAX does.
        int32_t value;
        const char* expected;
    } rows[] = {
        {0, "1/1/1970"},          {86399, "1/1/1970"}, {86400, "1/2/1970"},     {kMarch4th2010, "3/4/2010"},
        {2085807599, "2/5/2036"}, {-1, "2/5/2036"},    {INT32_MIN, "2/5/2036"}, {INT32_MAX, "2/5/2036"},
    };
    ScopedZone zone("Europe/Berlin"); // the zone plays no part
    for (const auto& row : rows)
        EXPECT_EQ(RenderDate(row.value), CString(row.expected)) << row.value;
}

// ---- The exchange on a real form --------------------------------------------------------------------------

enum : int {
    kText = 1001,
    kDate = 1002,
    kDateCheck = 1003,
    kDateEdit = 1004,
    kUIntCheck = 1005,
    kUIntEdit = 1006,
    // Comes last in the exchange of the failure test, where its variable tells whether the
    // exchange went on after a failing field.
    kAfter = 1007,
    // The first of three consecutive ids: bit i of a mask belongs to the check box kBit0 + i.
    kBit0 = 1100,
};

// The template is built in memory, so the helpers can be tried on a form that no resource library
// has to contain.
DialogTemplate HelperForm() {
    DialogTemplate dt;
    dt.style = DS_MODALFRAME | WS_CAPTION;
    dt.cx = 220;
    dt.cy = 160;
    dt.caption = "Form";
    dt.pointSize = 8;
    int y = 4;
    auto add = [&](const char* cls, int id, uint32_t style) {
        DialogControlTemplate c;
        c.className = cls;
        c.id = id;
        c.x = 10;
        c.y = y;
        c.cx = 120;
        c.cy = 12;
        c.style = style | WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        dt.controls.push_back(c);
        // Controls are 12 units high and 14 apart. The eleven added below start at 4, so the last
        // one begins at 144 and ends at 156, inside the height of 160; more controls need a taller
        // form.
        y += 14;
    };
    add("Edit", kText, ES_AUTOHSCROLL);
    add("Edit", kDate, ES_AUTOHSCROLL);
    add("Button", kDateCheck, BS_AUTOCHECKBOX);
    add("Edit", kDateEdit, ES_AUTOHSCROLL);
    add("Button", kUIntCheck, BS_AUTOCHECKBOX);
    add("Edit", kUIntEdit, ES_AUTOHSCROLL);
    add("Edit", kAfter, ES_AUTOHSCROLL);
    for (int i = 0; i < 3; ++i)
        add("Button", kBit0 + i, BS_AUTOCHECKBOX);
    add("Button", IDOK, BS_DEFPUSHBUTTON);
    return dt;
}

// A form whose exchange is the test's.
class HelperDialog : public CDialog {
public:
    std::function<void(CDataExchange*)> m_exchange;
    // UpdateData runs this in both directions, TRUE to read the controls into the variables and
    // FALSE to show them, and pDX carries the direction. One lambda therefore describes both
    // loading and saving. An empty function is skipped, because calling it would throw.
    void DoDataExchange(CDataExchange* pDX) override {
        if (m_exchange)
            m_exchange(pDX);
    }
};

// The person toggles a check box with the space bar.
void Toggle(CDialog& dlg, int nID) {
    QWidget* pBox = dlg.GetDlgItem(nID)->GetWidget();
    pBox->setFocus();
    QTest::keyClick(pBox, Qt::Key_Space);
}

// Lighter than DialogTest: the helpers need resource strings and a recorder for message boxes, but
// no control file or document.
class FormDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_hResources = LoadLibraryExA(TOLVANE_BIN_DIR "/QvrENU4.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(m_hResources, nullptr);
        AfxSetResourceHandle(m_hResources);
        AfxSetMessageBoxHook([this](const MessageBoxShown& shown) {
            m_shown.push_back(shown);
            return IDOK;
        });
    }
    void TearDown() override {
        // The hook holds this fixture's pointer, so it is removed before the fixture goes.
        AfxSetMessageBoxHook({});
        AfxSetResourceHandle(nullptr);
        if (m_hResources)
            FreeLibrary(m_hResources);
    }

    // Runs the form with the exchange; the steps act on it while it is open.
    void RunForm(const std::function<void(CDataExchange*)>& exchange, const std::function<void(CDialog&)>& steps) {
        // The form lives only for this call. Tests copy what they want to check from the controls
        // into their own locals while the steps run.
        HelperDialog dlg;
        dlg.m_exchange = exchange;
        ASSERT_TRUE(dlg.InitModalIndirect(HelperForm()));
        RunModal(dlg, steps);
    }

    HMODULE m_hResources = nullptr;
    std::vector<MessageBoxShown> m_shown;
};

TEST_F(FormDataTest, DayNumbersKeepTheDateTypedInEveryZone) {
    // POSIX signs: UTC7 is seven hours west of UTC, UTC-7 seven hours east. Dublin's standard time is its
    // summer offset, so its January midnight in "standard time" lies on the day before in UTC.
    const struct {
        const char* zone;
        // West of UTC the local midnight comes later, so UTC7 adds 25200 seconds; Berlin in
        // January is one hour ahead and takes 3600 off.
        int32_t offset; // local midnight of the date minus midnight UTC
    } zones[] = {
        {"UTC", 0}, {"UTC7", 7 * 3600}, {"UTC-7", -7 * 3600}, {"Europe/Berlin", -3600}, {"Europe/Dublin", -3600}};
    for (const auto& z : zones) {
        ScopedZone zone(z.zone);
        EXPECT_EQ(ParseDate("1/15/2010"), kJanuary15th2010 + z.offset) << z.zone;
        // The day number cannot be had by simply dividing the parsed time: Berlin's midnight is
        // 1263510000, which divided by 86400 gives 14623, while the date typed is day 14624.
        DWORD dwDay = kJanuary15th2010Day;
        std::vector<CString> shown;
        RunForm([&](CDataExchange* pDX) { DDXV_Date(pDX, kDate, dwDay); },
                [&](CDialog& dlg) {
                    // Saved and loaded again three times: the date never moves.
                    for (int n = 0; n < 3; ++n) {
                        CString text;
                        dlg.GetDlgItemText(kDate, text);
                        shown.push_back(text);
                        EXPECT_TRUE(dlg.UpdateData(TRUE)) << z.zone;
                        // Three rounds make a drift add up: losing a day per round would show
                        // 1/14/2010 at the second reading and 1/13/2010 at the third.
                        EXPECT_TRUE(dlg.UpdateData(FALSE));
                    }
                    Type(dlg, kDate, "13/1/2000");
                    EXPECT_TRUE(dlg.UpdateData(TRUE));
                    // Month 13 of 2000 runs over into the next year here as it does in ParseDate:
                    // 978307200 / 86400 = 11323.
                    EXPECT_EQ(dwDay, DWORD(11323)) << z.zone << ": 1 January 2001";
                    Type(dlg, kDate, "3/4/2010");
                    EXPECT_TRUE(dlg.UpdateData(TRUE));
                });
        EXPECT_EQ(dwDay, kMarch4th2010Day) << z.zone;
        EXPECT_EQ(shown, std::vector<CString>(3, CString("1/15/2010"))) << z.zone;
    }
    EXPECT_TRUE(m_shown.empty());
}

// ParseDate itself accepts 2/5/2036, so the refusal tested here is the field's own rule on top of
// the parsing.
TEST_F(FormDataTest, TheLatestDateIsRefusedInEveryZoneAndTheDayBeforeIsNot) {
    for (const char* pszZone : {"UTC", "UTC7", "UTC-7", "Europe/Berlin"}) {
        ScopedZone zone(pszZone);
        // The list is emptied for each zone, since exactly one box is expected per round.
        m_shown.clear();
        // A starting value that neither typed date could give, so it shows whether the failed save
        // stored anything.
        DWORD dwDay = 7;
        RunForm([&](CDataExchange* pDX) { DDXV_Date(pDX, kDate, dwDay); },
                [&](CDialog& dlg) {
                    Type(dlg, kDate, "2/5/2036");
                    EXPECT_FALSE(dlg.UpdateData(TRUE)) << pszZone;
                    EXPECT_EQ(dwDay, DWORD(7)) << "kept on failure";
                    Type(dlg, kDate, "2/4/2036");
                    EXPECT_TRUE(dlg.UpdateData(TRUE)) << pszZone;
                });
        // The latest date is day 24141 (2085782400 / 86400), so the day before is 24140.
        EXPECT_EQ(dwDay, DWORD(24140)) << pszZone;
        ASSERT_EQ(m_shown.size(), 1u) << pszZone;
        EXPECT_EQ(m_shown[0].text, Str(IDS_DATE_TOO_LATE));
        EXPECT_EQ(m_shown[0].type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
    }
}

TEST_F(FormDataTest, TheLatestDateMessageNamesTheLastDateThatIsAccepted) {
    // 2/4/2036 is accepted and 2/5/2036 refused (above): the message names 4 February 2036 in each language.
    const struct {
        const char* library;
        const char* accepted;
        const char* refused;
    } rows[] = {{"QvrENU4.dll", "4 February 2036", "5 February"}, {"QvrDEU4.dll", "4. Februar 2036", "5. Februar"}};
    for (const auto& row : rows) {
        HMODULE hLibrary =
            LoadLibraryExA((std::string(TOLVANE_BIN_DIR "/") + row.library).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(hLibrary, nullptr) << row.library;
        std::string text;
        EXPECT_TRUE(LoadResString(hLibrary, IDS_DATE_TOO_LATE, text)) << row.library;
        EXPECT_NE(text.find(row.accepted), std::string::npos) << row.library << ": " << text;
        EXPECT_EQ(text.find(row.refused), std::string::npos) << row.library << ": " << text;
        FreeLibrary(hLibrary);
    }
}

TEST_F(FormDataTest, AFailingFieldShowsItsMessageTakesTheFocusWithItsTextSelectedAndStopsTheExchange) {
    ScopedZone zone("UTC");
    const struct {
        const char* name;
        int failing;
        const char* text;
        std::string message;
        UINT type;
        UINT helpId;
    } rows[] = {
        {"text too long", kText, "123456", "Please enter no more than 5 characters.", MB_ICONEXCLAMATION,
         AFX_IDP_PARSE_STRING_SIZE},
        {"no date", kDate, "soon", "Please enter a date and/or time.", MB_OK, AFX_IDP_PARSE_DATETIME},
        {"year past 2036", kDate, "3/1/2040", "Please enter a date and/or time.", MB_OK, AFX_IDP_PARSE_DATETIME},
        {"not a number", kUIntEdit, "many", "Please enter a positive integer.", MB_ICONEXCLAMATION, AFX_IDP_PARSE_UINT},
        {"out of range", kUIntEdit, "50", "Please enter an integer between 1 and 10.", MB_ICONEXCLAMATION,
         AFX_IDP_PARSE_INT_RANGE},
    };
    for (const auto& row : rows) {
        m_shown.clear();
        // Room for five characters and the terminator, which is the 5 that the message names; the
        // six characters of the first row are one too many.
        char szText[6] = "abc";
        int32_t tDate = kMarch4th2010;
        // A value other than 0 makes the load tick kUIntCheck. Unticked, the number edit would not
        // be read and its rows could not fail.
        UINT nValue = 3;
        CString strAfter = "kept";
        int nFocus = 0;
        QString selected;
        RunForm(
            [&](CDataExchange* pDX) {
                DDXV_String(pDX, kText, szText, int(sizeof szText));
                DDX_DateStuff(pDX, kDate, tDate);
                DDXV_CheckUInt(pDX, kUIntCheck, kUIntEdit, nValue, 1, 10);
                // Must stay behind the other fields: the check on strAfter only means something if
                // every failing field is exchanged before this one.
                DDX_Text(pDX, kAfter, strAfter);
            },
            [&](CDialog& dlg) {
                // The text is set directly and not typed, because typing stops at the edit's limit
                // and the overlong text would never get in.
                dlg.SetDlgItemText(row.failing, row.text);
                dlg.SetDlgItemText(kAfter, "changed");
                // The focus starts on another edit, so finding it on the failing one shows that
                // the exchange moved it there.
                dlg.GetDlgItem(kAfter)->SetFocus();
                EXPECT_FALSE(dlg.UpdateData(TRUE)) << row.name;
                nFocus = FocusID();
                selected = Edit(dlg, row.failing)->selectedText();
            });
        EXPECT_EQ(nFocus, row.failing) << row.name;
        EXPECT_EQ(selected, QString::fromUtf8(row.text)) << row.name;
        EXPECT_EQ(strAfter, CString("kept")) << row.name << ": later fields are not read";
        ASSERT_EQ(m_shown.size(), 1u) << row.name;
        EXPECT_EQ(m_shown[0].text, row.message) << row.name;
        // MB_OK is 0, so the date rows demand a box with no icon as well as the plain OK button.
        EXPECT_EQ(m_shown[0].type & (MB_ICONMASK | MB_TYPEMASK), row.type) << row.name;
        EXPECT_EQ(m_shown[0].helpId, row.helpId) << row.name;
        if (row.failing == kText) {
            EXPECT_STREQ(szText, "abc") << "the buffer keeps its text";
        }
        if (row.failing == kDate) {
            EXPECT_EQ(tDate, 0) << row.name << ": the parse result is stored before the failure";
        }
        // Only the out-of-range row is checked: 50 is a readable number, whereas "many" gives none
        // to store.
        if (row.failing == kUIntEdit && std::string(row.text) == "50") {
            EXPECT_EQ(nValue, 50u) << "the number read is stored before the range check";
        }
    }
}

TEST_F(FormDataTest, TextBuffersTakeTheirCapacityLessOneByteAndNeverACharacterCut) {
    char szName[128] = "";
    RunForm([&](CDataExchange* pDX) { DDXV_String(pDX, kText, szName, int(sizeof szName)); },
            [&](CDialog& dlg) {
                // The limit counts bytes: 128 for the buffer less one for the terminator.
                EXPECT_EQ(EditLimit(dlg, kText), 127u);
                Type(dlg, kText, std::string(130, 'x'));
                EXPECT_EQ(Edit(dlg, kText)->text().size(), 127) << "the 128th byte is not taken";
                EXPECT_TRUE(dlg.UpdateData(TRUE));
                // 63 two-byte characters fit, the 64th does not fit whole and is refused.
                Type(dlg, kText, "");
                QLineEdit* pEdit = Edit(dlg, kText);
                // 63 characters of two bytes take 126 of the 127 bytes. The one byte left is too
                // small for the 64th, which must be turned away whole and not cut in half.
                for (int n = 0; n < 64; ++n)
                    QTest::sendKeyEvent(QTest::Click, pEdit, Qt::Key(0xC4), QString(QChar(0xE4)), Qt::NoModifier);
                EXPECT_EQ(Edit(dlg, kText)->text(), QString(63, QChar(0xE4)));
            });
    // The buffer still has the x's, because the save came before the two-byte characters were
    // typed and nothing saved those.
    EXPECT_EQ(std::string(szName), std::string(127, 'x'));
    EXPECT_TRUE(m_shown.empty());
}

TEST_F(FormDataTest, ABufferWithoutItsZeroIsShownWithoutACutCharacterOrLineBreak) {
    const struct {
        const char* name;
        std::string bytes; // the buffer's 8 bytes
        std::string shown;
    } rows[] = {
        {"CR LF across the last byte", "abcdef\r\n", "abcdef"},
        {"CR LF within the buffer", std::string("abcde\r\n") + '\0', "abcde\r\n"},
        {"a CR at the end alone", "abcdefg\r", "abcdefg"},
        {"a character across the last byte", "abcdef\xC3\xA9", "abcdef"},
        {"a character within the buffer", "abcde\xC3\xA9x", "abcde\xC3\xA9"},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(row.bytes.size(), 8u) << row.name;
        char buffer[8];
        std::memcpy(buffer, row.bytes.data(), sizeof buffer);
        CString shown;
        RunForm([&](CDataExchange* pDX) { DDXV_String(pDX, kText, buffer, int(sizeof buffer)); },
                [&](CDialog& dlg) { dlg.GetDlgItemText(kText, shown); });
        EXPECT_EQ(shown.str(), row.shown) << row.name;
    }
}

TEST_F(FormDataTest, CheckBoxGatedValuesStoreZeroWhenUncheckedAndShowTheirValueWhenNot) {
    ScopedZone zone("UTC");
    const struct {
        DWORD day;
        UINT value;
        bool checked;
        const char* dateText;
        const char* valueText;
    } loads[] = {{0, 0, false, "", ""}, {kMarch4th2010Day, 7, true, "3/4/2010", "7"}};
    // The value alone decides the check box on loading: 0 stands for no value, leaving the box
    // clear and the edit empty, and anything else ticks the box and shows the value.
    for (const auto& row : loads) {
        DWORD dwDay = row.day;
        UINT nValue = row.value;
        RunForm(
            [&](CDataExchange* pDX) {
                DDXV_CheckDate(pDX, kDateCheck, kDateEdit, dwDay);
                DDXV_CheckUInt(pDX, kUIntCheck, kUIntEdit, nValue, 1, 10);
            },
            [&](CDialog& dlg) {
                EXPECT_EQ(dlg.IsDlgButtonChecked(kDateCheck) == BST_CHECKED, row.checked);
                EXPECT_EQ(dlg.IsDlgButtonChecked(kUIntCheck) == BST_CHECKED, row.checked);
                EXPECT_EQ(Edit(dlg, kDateEdit)->text().toStdString(), row.dateText);
                EXPECT_EQ(Edit(dlg, kUIntEdit)->text().toStdString(), row.valueText);
                // Unchecked, neither edit is read: no message for what they hold.
                if (row.checked) {
                    Toggle(dlg, kDateCheck);
                    Toggle(dlg, kUIntCheck);
                }
                Type(dlg, kDateEdit, "not a date");
                Type(dlg, kUIntEdit, "not a number");
                EXPECT_TRUE(dlg.UpdateData(TRUE));
                EXPECT_EQ(dwDay, 0u);
                EXPECT_EQ(nValue, 0u);
                // Checked, they are.
                Toggle(dlg, kDateCheck);
                Toggle(dlg, kUIntCheck);
                Type(dlg, kDateEdit, "12/24/2020");
                Type(dlg, kUIntEdit, "10");
                EXPECT_TRUE(dlg.UpdateData(TRUE));
            });
        // 24 December 2020 is day 18620. The 10 below is the upper bound itself, which the range 1
        // to 10 includes.
        EXPECT_EQ(dwDay, DWORD(18620));
        EXPECT_EQ(nValue, 10u);
    }
    EXPECT_TRUE(m_shown.empty());
}

TEST_F(FormDataTest, BitmaskReadsAndWritesOnlyTheCheckBoxesOfTheMask) {
    DWORD dwValue = 0x7;
    // Mask 0x5 covers bits 0 and 2, so the middle check box exists on the form but takes no part
    // in the exchange.
    RunForm([&](CDataExchange* pDX) { DDX_Bitmask(pDX, kBit0, 0x5, dwValue); },
            [&](CDialog& dlg) {
                EXPECT_EQ(dlg.IsDlgButtonChecked(kBit0), UINT(BST_CHECKED));
                EXPECT_EQ(dlg.IsDlgButtonChecked(kBit0 + 1), UINT(BST_UNCHECKED)) << "bit 1 has no check box";
                EXPECT_EQ(dlg.IsDlgButtonChecked(kBit0 + 2), UINT(BST_CHECKED));
                dlg.CheckDlgButton(kBit0 + 1, BST_CHECKED);
                // Starting from all ones shows that a save rebuilds the whole value: 5 is left,
                // without the old high bits and without bit 1, although its box was ticked by hand
                // just above.
                dwValue = 0xFFFFFFFF;
                EXPECT_TRUE(dlg.UpdateData(TRUE));
                EXPECT_EQ(dwValue, DWORD(5));
                Toggle(dlg, kBit0);
                EXPECT_TRUE(dlg.UpdateData(TRUE));
                // With the box of bit 0 cleared only bit 2 remains, 0x4.
                EXPECT_EQ(dwValue, DWORD(4));
                // Loading 1 must tick box 0 and clear box 2, the reverse of how they stand, while
                // box 1 keeps the tick it was given by hand.
                dwValue = 1;
                dlg.UpdateData(FALSE);
                EXPECT_EQ(dlg.IsDlgButtonChecked(kBit0), UINT(BST_CHECKED));
                EXPECT_EQ(dlg.IsDlgButtonChecked(kBit0 + 1), UINT(BST_CHECKED)) << "not touched";
                EXPECT_EQ(dlg.IsDlgButtonChecked(kBit0 + 2), UINT(BST_UNCHECKED));
            });
}

TEST(Ampersands, EscapingDoublesEachAmpersandWithinTheCapacityAndNeverCutsACharacter) {
    const struct {
        const char* source;
        // The capacity includes the terminator. "&&" becomes four characters and needs 5; with 4
        // only the first pair fits, since half a pair is never written. "aä" is three bytes in
        // UTF-8 and needs 4; with 3 the ä is dropped whole. The result is 1 only when everything
        // fitted.
        int capacity;
        int result;
        const char* written;
    } rows[] = {
        {"&&", 4, 0, "&&"}, {"&&", 5, 1, "&&&&"}, {"ab", 2, 0, "a"}, {"ab", 3, 1, "ab"}, {"aä", 3, 0, "a"},
        {"aä", 4, 1, "aä"}, {"ä&", 4, 0, "ä"},    {"", 1, 1, ""},    {"x", 0, 0, ""},
    };
    for (const auto& row : rows) {
        // Zeroed for each row, so with capacity 0, where there is no room even for a terminator,
        // it still reads as empty text.
        char dest[16] = {};
        EXPECT_EQ(EscapeAmpersands(row.source, dest, row.capacity), row.result) << row.source << " / " << row.capacity;
        EXPECT_STREQ(dest, row.written) << row.source << " / " << row.capacity;
    }
    for (const char* text : {"", "A & B && C", "&", "Smith & Jones © 2025"}) {
        char* copy = CreateEscapedAmpersandString(text);
        std::string expected;
        // Going byte by byte is correct for UTF-8 too, because the byte of an ampersand never
        // occurs inside a longer character such as ©.
        for (const char* p = text; *p; ++p)
            expected += (*p == '&') ? "&&" : std::string(1, *p);
        EXPECT_EQ(std::string(copy), expected);
        // Holds for text without ampersands as well, where both counts are 0.
        EXPECT_EQ(CountAmpersands(copy), 2 * CountAmpersands(text));
        // The string is allocated for the caller, who releases it with delete[].
        delete[] copy;
    }
    // Ampersands already doubled get no special treatment: the pair in the source comes out as
    // four.
    char* copy = CreateEscapedAmpersandString("A & B && C");
    EXPECT_STREQ(copy, "A && B &&&& C");
    delete[] copy;
}

} // namespace
