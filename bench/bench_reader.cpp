// bench_reader: a help topic turned into rich text (TopicHtml) and shown in the reader's topic browser, for
// topics that grow with 1x, 4x, 10x and 20x of a base size, against the plain limit measured in the same run:
// the same text only escaped (QString::toHtmlEscaped) for the markup step, and a plain QTextBrowser given the
// same HTML for the showing step. Prints the times, the ratios, the growth exponent and the share of each step;
// the total is the markup and the first screen painted, "whole" the time until the topic's last part is in.
#include <QApplication>
#include <QTextBrowser>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "help_book.h"
#include "reader_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double BestMs(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const Clock::time_point start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

struct Shape {
    const char* name;
    int base; // units at 1x
    QString (*make)(int units);
};

// One line of brackets that never close: the case that used to take the square of the line.
QString OpenBrackets(int units) {
    return QString(units, QLatin1Char('['));
}
// One line of back quotes that pair up only at the very end.
QString Backticks(int units) {
    return QString(units, QLatin1Char('`')) + QStringLiteral("x");
}
// A list of items, each a link.
QString ListItems(int units) {
    QString body;
    for (int i = 0; i < units; ++i)
        body += QStringLiteral("- Item %1 with [a link](other) and `Ctrl+%1`\n").arg(i);
    return body;
}
// Paragraphs of ordinary prose with links and keys: 1 unit is one 100-byte line.
QString Prose(int units) {
    QString body;
    const QString line =
        QStringLiteral("Some words of help & more <words> [see also](topic) and `F1` to go on reading the text.\n");
    for (int i = 0; i < units; ++i) {
        body += line;
        if (i % 8 == 7)
            body += QLatin1Char('\n');
    }
    return body;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const std::vector<Shape> shapes = {
        {"open brackets", 100000, &OpenBrackets},
        {"back quotes", 100000, &Backticks},
        {"list items", 1000, &ListItems},
        {"prose lines", 5500, &Prose},
    };
    // BENCH_DIVISOR=N runs every shape at a N-th of its size, for a quick look.
    const int divisor = std::max(1, qEnvironmentVariableIntValue("BENCH_DIVISOR"));
    const int scales[] = {1, 4, 10, 20};
    std::printf("%-14s %5s %10s | %10s %10s %6s | %10s %10s %6s | %6s %6s | %8s %6s\n", "shape", "scale", "bytes",
                "markup", "escape", "ratio", "shown", "plain", "ratio", "total", "markup", "whole", "ratio");
    std::printf("%-14s %5s %10s | %10s %10s %6s | %10s %10s %6s | %6s %6s | %8s %6s\n", "", "", "", "ms", "ms", "",
                "ms", "ms", "", "ms", "share", "ms", "");
    for (const Shape& shape : shapes) {
        // Arguments, when given, choose the shapes by the first word of their names.
        bool chosen = argc < 2;
        for (int a = 1; a < argc; ++a)
            chosen = chosen || std::string(shape.name).rfind(argv[a], 0) == 0;
        if (!chosen)
            continue;
        double firstTotal = 0, lastTotal = 0, firstWhole = 0, lastWhole = 0;
        for (int scale : scales) {
            HelpTopic topic;
            topic.key = QStringLiteral("en/bench");
            topic.language = QStringLiteral("en");
            topic.title = QStringLiteral("Bench");
            topic.body = shape.make(shape.base * scale / divisor);
            QString html;
            const double markup = BestMs(3, [&] { html = TopicHtml(topic); });
            QString escaped;
            const double escape = BestMs(3, [&] { escaped = topic.body.toHtmlEscaped(); });
            // Shown: the topic set and its first screen painted, as the reader's window shows it; whole: until
            // its last part has come in from the event loop and the screen is painted again.
            TopicBrowser ours;
            ours.resize(620, 600);
            ours.show();
            const double shown = BestMs(3, [&] {
                ours.ShowTopicHtml(html);
                ours.viewport()->grab();
            });
            const double whole = BestMs(3, [&] {
                ours.ShowTopicHtml(html);
                ours.viewport()->grab();
                while (ours.TopicPending())
                    QCoreApplication::processEvents();
                ours.viewport()->grab();
            });
            QTextBrowser plain;
            plain.setWordWrapMode(ours.wordWrapMode());
            plain.resize(620, 600);
            plain.show();
            const double plainMs = BestMs(3, [&] {
                plain.setHtml(html);
                plain.viewport()->grab();
            });
            const double total = markup + shown;
            if (scale == scales[0]) {
                firstTotal = total;
                firstWhole = markup + whole;
            }
            lastTotal = total;
            lastWhole = markup + whole;
            std::printf("%-14s %4dx %10lld | %10.1f %10.1f %6.1f | %10.1f %10.1f %6.2f | %6.0f %5.0f%% | %8.0f %6.2f\n",
                        shape.name, scale, static_cast<long long>(topic.body.toUtf8().size()), markup, escape,
                        markup / std::max(escape, 0.001), shown, plainMs, shown / std::max(plainMs, 0.001), total,
                        100.0 * markup / std::max(total, 0.001), whole, whole / std::max(plainMs, 0.001));
        }
        std::printf("%-14s growth exponent 1x..20x: %.2f (whole: %.2f)\n\n", shape.name,
                    std::log(lastTotal / std::max(firstTotal, 0.001)) / std::log(20.0),
                    std::log(lastWhole / std::max(firstWhole, 0.001)) / std::log(20.0));
        std::fflush(stdout);
    }
    return 0;
}
