// Shared set-up of the framework tests: one Qt application per process, the test resource library, a
// framework application object, and private XDG directories for every test.
#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "afxwin.h"
#include "module.h"

inline QApplication& TestQtApp() {
    static int argc = 1;
    static char name[] = "framework_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Records every idle pass it gets.
class RecordingApp : public CWinApp {
public:
    RecordingApp() : CWinApp("FrameworkTest") {}
    std::vector<LONG> idlePasses;
    LONG busyPasses = 0; // passes that ask for another pass, beyond the framework's own
    BOOL OnIdle(LONG lCount) override {
        idlePasses.push_back(lCount);
        BOOL more = CWinApp::OnIdle(lCount);
        return more || lCount < busyPasses;
    }
};

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestQtApp();
        ASSERT_TRUE(m_dirs.isValid());
        // The system's folders too: a tolvane package installed on the machine must not change a test.
        for (const char* v :
             {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
            std::string d = m_dirs.path().toStdString() + "/" + v;
            QDir().mkpath(QString::fromStdString(d));
            setenv(v, d.c_str(), 1);
        }
        m_hRes = LoadLibraryExA(TOLVANE_BIN_DIR "/fwtest_res.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(m_hRes, nullptr);
        AfxSetResourceHandle(m_hRes);
        m_pApp.reset(NewApp());
        AfxInitForTesting(m_pApp.get());
    }
    void TearDown() override {
        AfxSetMessageBoxHook(nullptr);
        AfxSetModalDialogHook(nullptr);
        AfxSetPopupMenuHook(nullptr);
        AfxTermForTesting();
        m_pApp.reset();
    }

    virtual CWinApp* NewApp() { return new RecordingApp; }

    // The main frame from test resource 1 (menu, accelerators), shown and active.
    template <class Frame = CMDIFrameWnd> Frame* MakeMainFrame() {
        auto* main = new Frame;
        EXPECT_TRUE(main->LoadFrame(1));
        m_pApp->m_pMainWnd = main;
        main->ShowWindow(SW_SHOW);
        QApplication::setActiveWindow(main->GetWidget());
        Pump();
        return main;
    }

    void Pump() { m_pApp->PumpMessages(); }
    std::string TempPath(const char* name) const { return m_dirs.path().toStdString() + "/" + name; }

    QTemporaryDir m_dirs;
    HMODULE m_hRes = nullptr;
    std::unique_ptr<CWinApp> m_pApp;
};
