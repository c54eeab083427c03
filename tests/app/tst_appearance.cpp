// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"
#include "helpwindow.h"
#include "pdffiledialog.h"
#include "readablecolor.h"
#include "settingsdialog.h"
#include "testsupport.h"

#include <QFileDialog>
#include <QScreen>
#include <QStyleFactory>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

namespace {

// Checks that the main form, the help window and the dialogs stay legible and fit the screen when
// the desktop font or palette changes. The data-driven tests take their rows from the matching
// _data function, and each row runs between init and cleanup with its own TestEnvironment. Font
// and palette belong to the whole application, so the tests that alter them keep the old value,
// build windows under the new one and then put the old one back.
QPalette makePalette(QColor window, QColor text, QColor base)
{
    // Roles not set below are derived from the window colour, so they suit a dark palette as well.
    QPalette p(window);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    return p;
}

} // namespace

// Large text and dark or high-contrast palettes.
class tst_Appearance : public QObject {
    Q_OBJECT
private slots:
    void init() { env = std::make_unique<TestEnvironment>(); }
    // Destroys the old environment before init builds the next; otherwise the new one would be
    // constructed while the old still existed.
    void cleanup() { env.reset(); }
    void windowGrowsWithTheDesktopFont_data();
    void windowGrowsWithTheDesktopFont();
    void themeFontGrowsTheWindow();
    void coloursStayReadable_data();
    void coloursStayReadable();
    void helpFollowsTheFontAndZooms();
    void dialogsStayOnTheScreen_data();
    void dialogsStayOnTheScreen();

private:
    std::unique_ptr<TestEnvironment> env;
};

void tst_Appearance::windowGrowsWithTheDesktopFont_data()
{
    QTest::addColumn<double>("points");
    // The expected scale is points / 9 with a floor of 1: 16 pt gives about 1.78, while 7 pt gives
    // 1 rather than 0.78.
    QTest::addColumn<double>("growth");
    QTest::newRow("Qt's own 9 pt: as designed") << 9.0 << 1.0;
    QTest::newRow("KDE's 10 pt") << 10.0 << 10.0 / 9;
    QTest::newRow("16 pt") << 16.0 << 16.0 / 9;
    QTest::newRow("7 pt: never smaller") << 7.0 << 1.0;
}

void tst_Appearance::windowGrowsWithTheDesktopFont()
{
    QFETCH(double, points);
    QFETCH(double, growth);
    const QFont saved = QApplication::font();
    QFont general = saved;
    general.setPointSizeF(points);
    QApplication::setFont(general);
    TForm1 f;
    f.show();
    // Restored before the first check, because a failing check returns from the function at once.
    // The form must also keep the scale it was built with after this second font change.
    QApplication::setFont(saved);
    QVERIFY(QTest::qWaitForWindowExposed(&f));

    // QCOMPARE allows doubles a small relative difference, so 10.0 / 9 need not match to the last
    // bit.
    QCOMPARE(f.ScaleFactor(), growth);
    // Each coordinate is rounded on its own: at 16 pt the designed 351 x 234 becomes 624 x 416,
    // and a left edge of 224 becomes 398.
    auto scaled = [growth](int v) { return int(std::lround(v * growth)); };
    QCOMPARE(f.size(), QSize(scaled(351), scaled(234)));
    QCOMPARE(f.font().pointSizeF(), 8.25 * growth);
    QCOMPARE(f.Label5->font().pointSizeF(), 12 * growth);
    QCOMPARE(f.Button1->geometry(), QRect(scaled(224), scaled(176), scaled(75), scaled(25)));
    QCOMPARE(f.SpinEdit7->geometry(), QRect(scaled(296), scaled(136), scaled(41), scaled(22)));
    QCOMPARE(f.DateTimePicker1->geometry(), QRect(scaled(8), scaled(32), scaled(186), scaled(21)));

    // Nothing overlaps and nothing runs out of the window; texts fit their controls.
    const QList<QWidget *> controls { f.Label1, f.Label2, f.Label3, f.Label4, f.Label5, f.Label6,
        f.Label7, f.Label8, f.Label9, f.Label10, f.Label11, f.DateTimePicker1, f.ComboBox1,
        f.Button1, f.Button2, f.SpinEdit1, f.SpinEdit2, f.SpinEdit3, f.SpinEdit4, f.SpinEdit5,
        f.SpinEdit6, f.SpinEdit7 };
    // Geometry is relative to the parent, so both checks rely on the controls sitting directly on
    // the form. Starting j at i + 1 tests each pair once and never a control against itself.
    for (int i = 0; i < controls.size(); ++i) {
        const QRect r = controls[i]->geometry();
        QVERIFY2(f.rect().contains(r), qPrintable(QStringLiteral("control %1 runs out").arg(i)));
        for (int j = i + 1; j < controls.size(); ++j)
            QVERIFY2(!r.intersects(controls[j]->geometry()),
                qPrintable(QStringLiteral("controls %1 and %2 overlap").arg(i).arg(j)));
    }
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *> { f.Button1, f.Button2 }) {
        // The & only marks the shortcut letter and is not drawn, so it must not count towards the
        // width.
        const int text = b->fontMetrics().horizontalAdvance(QString(b->text()).remove('&'));
        QVERIFY(text < b->width());
    }
    const QString longest = f.DateTimePicker1->locale().toString(
        QDate(2026, 9, 30), f.DateTimePicker1->displayFormat()); // mercredi 30 septembre 2026
    QVERIFY(f.DateTimePicker1->fontMetrics().horizontalAdvance(longest)
        < f.DateTimePicker1->width() - scaled(16)); // the calendar button beside it
}

void tst_Appearance::themeFontGrowsTheWindow()
{
    // Run as its own CTest entry, with a desktop theme that sets the general font.
    const int points = qEnvironmentVariableIntValue("TEMPADIX_TEST_DESKTOP_POINTS");
    // The value is 0 both when the variable is unset and when it is not a number, and either way
    // the test is skipped.
    if (points == 0)
        QSKIP("needs a desktop theme with a chosen font (see tests/app/CMakeLists.txt)");
    // Checked first, so that a theme that did not load is reported as such and not as a wrong
    // scale.
    QVERIFY2(QApplication::font().pointSize() == points,
        "the desktop theme did not set the font: is qt6ct installed (scripts/install-deps.sh)?");
    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // There is no floor of 1 here, so the theme has to set at least 9 pt.
    const double growth = points / 9.0;
    QCOMPARE(f.ScaleFactor(), growth);
    QCOMPARE(f.size(), QSize(int(std::lround(351 * growth)), int(std::lround(234 * growth))));
    QVERIFY(f.Label2->geometry().right() < f.width());
}

void tst_Appearance::coloursStayReadable_data()
{
    QTest::addColumn<QPalette>("palette");
    // The designed pure red reads 3.5:1 on it: a darker red.
    QTest::newRow("light, Fusion's")
        << std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")))
               ->standardPalette();
    QTest::newRow("dark") << makePalette(
        QColor(0x35, 0x35, 0x35), Qt::white, QColor(0x2a, 0x2a, 0x2a));
    QTest::newRow("Breeze dark") << makePalette(
        QColor(0x20, 0x23, 0x26), QColor(0xfc, 0xfc, 0xfc), QColor(0x14, 0x16, 0x18));
    QTest::newRow("high contrast, black") << makePalette(Qt::black, Qt::white, Qt::black);
    QTest::newRow("high contrast, white") << makePalette(Qt::white, Qt::black, Qt::white);
}

void tst_Appearance::coloursStayReadable()
{
    QFETCH(QPalette, palette);
    const QPalette saved = QApplication::palette();
    // A window opened under the palette, and one whose palette changes while it is open, as
    // when the desktop switches themes.
    TForm1 changed;
    QApplication::setPalette(palette);
    TForm1 opened;
    changed.setPalette(palette);
    for (TForm1 *f : { &opened, &changed }) {
        const QColor background = f->palette().color(QPalette::Window);
        // Makes sure the palette reached the form; otherwise the contrast would be measured
        // against the wrong background.
        QCOMPARE(background, palette.color(QPalette::Window));
        for (TLabel *l : { f->Label5, f->Label8, f->Label11 }) {
            const QColor letter = l->palette().color(QPalette::WindowText);
            // Readable, and still a red.
            QVERIFY2(ContrastRatio(letter, background) >= 4.5,
                qPrintable(QStringLiteral("%1 on %2").arg(letter.name(), background.name())));
            // Lightening or darkening pure red keeps its hue at 0, whereas white, black and grey
            // report -1, so a readable but colourless letter fails.
            QCOMPARE(letter.hslHue(), 0);
        }
    }

    THelpWindow help;
    const QTextDocument *doc = help.Browser()->document();
    // The first fragment of the first block is the title, which takes its colour from its own
    // character format.
    const QColor title = doc->begin().begin().fragment().charFormat().foreground().color();
    const QColor base = help.Browser()->palette().color(QPalette::Base);
    // Both colours are copied out before this, since the open help window may be recoloured when
    // the palette returns.
    QApplication::setPalette(saved);
    QCOMPARE(base, palette.color(QPalette::Base));
    QVERIFY2(ContrastRatio(title, base) >= 4.5,
        qPrintable(QStringLiteral("%1 on %2").arg(title.name(), base.name())));
    // By the WCAG formula this red on white reaches about 6:1, above the 4.5 limit, so it must be
    // left unchanged.
    if (palette.color(QPalette::Base) == QColor(Qt::white))
        QCOMPARE(title, QColor(200, 0, 0)); // dark enough already
}

void tst_Appearance::helpFollowsTheFontAndZooms()
{
    auto bodySize = [](const THelpWindow &help) {
        // The second paragraph is body text.
        return help.Browser()
            ->document()
            ->begin()
            .next()
            .begin()
            .fragment()
            .charFormat()
            .font()
            .pointSizeF();
    };
    {
        THelpWindow help;
        help.show();
        QVERIFY(QTest::qWaitForWindowActive(&help)); // its keys work in the active window
        QCOMPARE(bodySize(help), 11.0);
        // One step multiplies the zoom by 1.25, taking 11 pt to 13.75.
        QTest::keyClick(help.Browser(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(help.Zoom(), 1.25);
        QCOMPARE(bodySize(help), 13.75);
        QTest::keyClick(help.Browser(), Qt::Key_Minus, Qt::ControlModifier);
        // The first step down returns to 1 and the second reaches 1 / 1.25 = 0.8, hence 8.8 pt.
        QTest::keyClick(help.Browser(), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(help.Zoom(), 0.8);
        QCOMPARE(bodySize(help), 8.8);
        QTest::keyClick(help.Browser(), Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(bodySize(help), 11.0);
        QWidget *viewport = help.Browser()->viewport();
        const QPointF at = viewport->rect().center();
        // An angle delta of 120 is one notch of an ordinary wheel, expected to equal one
        // Ctrl+Plus. It goes to the viewport, where a scroll area receives its wheel events.
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QCOMPARE(bodySize(help), 13.75);
    }
    const QFont saved = QApplication::font();
    QFont general = saved;
    // Twice the 9 pt base, so body text doubles from 11 to 22 pt.
    general.setPointSizeF(18);
    QApplication::setFont(general);
    THelpWindow large;
    QApplication::setFont(saved);
    QCOMPARE(bodySize(large), 22.0);
    // Grown with the font, and bounded by the screen.
    QCOMPARE(large.size(), QSize(1280, 1200).boundedTo(large.screen()->availableSize() * 0.9));
}

void tst_Appearance::dialogsStayOnTheScreen_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("save as PDF") << "pdf";
    QTest::newRow("settings") << "settings";
    QTest::newRow("help") << "help";
}

// Whatever the font and scale (the suite runs again at 20 pt and at a scale of 2 on a 1366x768
// screen), each dialog stays within the screen's free area, its buttons in reach.
void tst_Appearance::dialogsStayOnTheScreen()
{
    QFETCH(QString, dialog);
    std::unique_ptr<QWidget> window;
    if (dialog == QLatin1String("pdf")) {
        auto *files = CreatePdfFileDialog(nullptr, QDir::temp().filePath(QStringLiteral("a.pdf")));
        // A native dialog would be drawn by the platform, leaving no Qt widget of the real size to
        // measure.
        files->setOption(QFileDialog::DontUseNativeDialog);
        // The dialog has no parent, so the unique_ptr becomes its owner.
        window.reset(files);
        // Runs once events are processed, which is after show() below. Passing the dialog as
        // context drops the call if the dialog is destroyed first.
        QTimer::singleShot(0, files, [files] { FitWithinScreen(files); });
    } else if (dialog == QLatin1String("settings")) {
        window = std::make_unique<TSettingsDialog>(TOfficeSettings {});
    } else {
        window = std::make_unique<THelpWindow>();
    }
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Lets the queued fitting and the resize it causes finish before the size is read.
    QTest::qWait(50);
    // The available geometry leaves out space reserved by the desktop, such as panels.
    const QRect room = window->screen()->availableGeometry();
    QVERIFY2(window->width() <= room.width() && window->height() <= room.height(),
        qPrintable(QStringLiteral("%1x%2 on %3x%4")
                       .arg(window->width())
                       .arg(window->height())
                       .arg(room.width())
                       .arg(room.height())));
}

// Supplies main(), which creates the application object and runs the slots. The moc include after
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_Appearance)
#include "tst_appearance.moc"
