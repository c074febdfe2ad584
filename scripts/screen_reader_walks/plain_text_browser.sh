# For comparison: a plain Qt program with a QTextBrowser named "Topic" that shows a topic like the reader's
# (a title, paragraphs, two links), read with the same keys as the reader's topic pane.
cat >"$work/plain.cpp" <<'CPP'
#include <QApplication>
#include <QTextBrowser>
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTextBrowser browser;
    browser.setOpenLinks(false);
    browser.setAccessibleName("Topic");
    browser.setWindowTitle("Plain text browser");
    browser.setHtml("<h1>The tree window</h1><p>The tree shows the control file organised by licence, by infobase"
                    " or by user; the tabs above the tree switch between the three.</p><p>See <a href='copy'>Copy"
                    "</a> and <a href='paste'>Paste</a>.</p>");
    browser.resize(500, 300);
    browser.show();
    return app.exec();
}
CPP
# shellcheck disable=SC2046
g++ -std=c++20 -fPIC "$work/plain.cpp" -o "$work/plain" $(pkg-config --cflags --libs Qt6Widgets)
"$work/plain" &
pids+=($!)
sleep 4
xdotool search --name "^Plain text browser$" windowactivate 2>/dev/null || true
sleep 2
window "plain QTextBrowser: focus, Down, Ctrl+Right, Tab to the links"
step Tab Down Down control+Right Tab Tab Return
