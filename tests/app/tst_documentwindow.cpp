// The document window: what it shows of a test file, saving and printing it,
// purging the kit's copy, and the main window's open-from-file command.
#include "app/MdiParent.h"
#include "app/TripTestDataView.h"
#include "app/menuCmdProcessing.h"
#include "link/testkitStringMgr.h"
#include "platform/ProgramPaths.h"
#include "records/GenPurposeFormatRoutines.h"
#include "records/PcStoredTestFileData.h"
#include "records/SerializationError.h"
#include "simkit/SimKitDevice.h"
#include "simkit/SimKitScenario.h"
#include "support/EventLoopWait.h"
#include "support/HiddenMainWindow.h"
#include "support/KitConnection.h"
#include "support/KitStoredFile.h"
#include "support/ModalDriver.h"
#include "support/StringsDbFile.h"
#include "windowing/CommonFileDialog.h"
#include "windowing/Twips.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyleHints>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileSetup = std::function<void(TkStoredTestFileData &)>;

// An automatic test file: Ir and tsd set, only the ground-fault band run of
// the four the breaker allows.
void automaticFile(TkStoredTestFileData &d)
{
    // The codes used here are 0 or 1 because the strings database installed by initTestCase()
    // holds two texts per set. Each code picks one: family 1 shows as "S1 one", type 0 as "S2
    // zero". The values expected for these setters stand in kFixtureBreaker, so a change here
    // needs the same change there.
    d.setNameAtTestkit(QStringLiteral("Feeder 9"));
    breaker &b = d.theBreaker();
    b.setBreakerFamily(1);
    b.setBreakerType(0);
    b.setRating(1);
    b.setStandard(0);
    b.setNumPoles(3);
    b.setInVal(400.0f);
    b.setTripUnitFamily(0);
    b.setTripUnitType(1);
    // The two leading blanks check that the window trims the serial number, which must show as "TU
    // 77". The saved text drops them too, so the round-trip test puts in a serial without blanks.
    b.setSerialNum(QStringLiteral("  TU 77"));
    b.setHwVersion(2.5f);
    b.setFwVersion(3.25f);
    b.setCommType(1);
    // Io has a value but its bit is missing from the mask below, so no Io line may appear: the
    // mask decides what is shown, not the value.
    b.setIoVal(0.5f);
    // The window shows the factor with the current it gives: 0.8 times the In value of 400 A is
    // 320 A, hence "0.8   (320 A)".
    b.setIrVal(0.8f);
    // The sign of tsd carries a state and the window shows the magnitude: -0.2 must come out as
    // "0.2 s  On".
    b.setTsdVal(-0.2f);
    // The top ten bits select the protection parameters in display order, starting with Io at
    // 0x8000. 0x4000 is therefore the second, Ir, and 0x0200 the seventh, tsd.
    b.setProtectionParamsMask(0x4000 | 0x0200);
    d.setTestType(1);
    // One bit for each band, from Long Time at 0x8000 down to Ground Fault at 0x1000. The first
    // mask says which bands the breaker allows, the second which were run, so three bands are
    // allowed but not run. The cast is needed because 0xF000 exceeds the positive range of a
    // qint16.
    d.setValidTripTestsMask(qint16(0xF000));
    d.setTripTestsMask(0x1000);
    // The configuration and result blocks count from 1, the window's rows from 0: block 4 is the
    // ground-fault band, shown in row 3 of an automatic file.
    d.tripTestCfgSet(4).setIrms(480.0f);
    d.tripTestCfgSet(4).setTdMin(0.1f);
    d.tripTestCfgSet(4).setTdMax(0.3f);
    d.tripTestDataSet(4).setTdActual(0.25f);
    d.tripTestDataSet(4).setStatus(7);
}

// Differs from the automatic file in the test type alone, so whatever differs between the two
// windows comes from that type.
void manualFile(TkStoredTestFileData &d)
{
    automaticFile(d);
    d.setTestType(0);
}

// Every field unknown; the Io bit asks for the unknown Io setting.
void unknownsFile(TkStoredTestFileData &d)
{
    // The type is set so that the automatic layout with its protection section is used; the other
    // fields not set here keep the values of a new record, which the window must show as
    // "Unknown".
    d.setTestType(1);
    // A serial number of blanks counts as unknown, just like one that was not set.
    d.theBreaker().setSerialNum(QStringLiteral("   "));
    // 0x8000 is the Io bit, the first of the ten. It makes the window print a line for a setting
    // that has no value, which tests the unknown text in the protection section as well.
    d.theBreaker().setProtectionParamsMask(qint16(0x8000));
}

// The first title is the same for both test types; the titles after it depend on the type and are
// spelled out in each row.
const QString kTitle0 = QStringLiteral("lblTitle[0]: Circuit Breaker Parameters:");

// These come last in every expected list because shownLabels() collects them last. The two orders
// must agree, since the lists are compared as a whole.
const QStringList kAlwaysShown = {
    QStringLiteral("lblInjectionCurrentColumn: Injection Current:"),
    QStringLiteral("lblTdMinColumn: tdMin:"),
    QStringLiteral("lblTdMaxColumn: tdMax:"),
    QStringLiteral("lblTripTimeColumn: Trip Time:"),
    QStringLiteral("lblStatusColumn: Status:"),
    QStringLiteral("lblAnnotate: Comments:"),
};

// Builds the expected lines of the twelve breaker fields. The values come as six for the breaker
// followed by six for the trip unit, the same split as in the captions.
QStringList breakerSection(const QStringList &values)
{
    const QStringList captions = {"Breaker Family:", "Breaker Type:", "Interrupt Rating:", "Standard:",
                                  "Number of Poles:", "In Val:", "Trip Unit Family:", "Trip Unit Type:",
                                  "Serial Number:", "Hardware Version:", "Firmware Version:", "Comm Type:"};
    QStringList lines;
    // The breaker and trip-unit columns are interleaved row by row, as shownLabels() reads them.
    // For i = 2 this gives "Interrupt Rating:" with values[2], then "Serial Number:" with
    // values[8].
    for (int i = 0; i < 6; ++i) {
        lines << QStringLiteral("lblBreakerParms[%1]: %2").arg(i).arg(captions[i])
              << QStringLiteral("lblBreakerParmsVal[%1]: %2").arg(i).arg(values[i])
              << QStringLiteral("lblTripUnitParms[%1]: %2").arg(i).arg(captions[6 + i])
              << QStringLiteral("lblTripUnitParmsVal[%1]: %2").arg(i).arg(values[6 + i]);
    }
    return lines;
}

// The values of automaticFile() in the order of the captions, six for the breaker and then six for
// the trip unit. The set numbers do not rise in that order: the rating is from S4 and the standard
// after it from S3. "400. A" keeps its decimal point although no digit follows.
const QStringList kFixtureBreaker = {"S1 one", "S2 zero", "S4 one", "S3 zero", "3", "400. A",
                                     "S6 zero", "S5 one", "TU 77", "2.5", "3.25", "S7 one"};

// The row is a parameter because the same result stands in row 3 of an automatic file, below the
// three other bands, and in row 0 of a manual one, which lists just the bands run. Times show
// three decimals and no leading zero: 0.1 becomes ".100 s".
QStringList groundFaultRow(int row)
{
    return {QStringLiteral("lblTestType[%1]: Ground Fault").arg(row),
            QStringLiteral("lblInjectionCurrentData[%1]: 480 A").arg(row),
            QStringLiteral("lblTdMinData[%1]: .100 s").arg(row),
            QStringLiteral("lblTdMaxData[%1]: .300 s").arg(row),
            QStringLiteral("lblTripTimeData[%1]: .250 s").arg(row),
            QStringLiteral("lblStatusData[%1]: Test Passed").arg(row)};
}

// The field width of -25 pads the band name with blanks on the right, so the remark starts in the
// same column for each band: "Long Time" has 9 characters and gets 16 blanks.
QString notRun(int row, const char *band)
{
    return QStringLiteral("lblTestType[%1]: %2(test not run by user)").arg(row).arg(QLatin1String(band), -25);
}

// "name[i]: text" of every label the window shows, in declaration order.
QStringList shownLabels(const TripTestDataView &v)
{
    QStringList lines;
    // Asks isHidden() and not isVisible(): most of these windows are not on screen, and a child of
    // a window not shown reports itself invisible. isHidden() tells whether the label itself was
    // hidden, which is what the window decides when it fills in the file.
    const auto one = [&lines](const QString &name, const QLabel *l) {
        if (!l->isHidden())
            lines << name + QStringLiteral(": ") + l->text();
    };
    // Takes the label array by reference with a deduced type, so its size comes from the array
    // itself and the index becomes part of the reported name.
    const auto many = [&one](const char *name, auto &labels) {
        for (int i = 0; i < int(labels.size()); ++i)
            one(QStringLiteral("%1[%2]").arg(QLatin1String(name)).arg(i), labels[i]);
    };
    many("lblTitle", v.lblTitle);
    // The order of these four lines must stay that of breakerSection(), or the comparisons fail
    // although the window is right.
    for (int i = 0; i < 6; ++i) {
        one(QStringLiteral("lblBreakerParms[%1]").arg(i), v.lblBreakerParms[i]);
        one(QStringLiteral("lblBreakerParmsVal[%1]").arg(i), v.lblBreakerParmsVal[i]);
        one(QStringLiteral("lblTripUnitParms[%1]").arg(i), v.lblTripUnitParms[i]);
        one(QStringLiteral("lblTripUnitParmsVal[%1]").arg(i), v.lblTripUnitParmsVal[i]);
    }
    // Caption and value are collected slot by slot, so a value left visible beside a hidden
    // caption shows up as an extra line in the comparison.
    for (int i = 0; i < 10; ++i) {
        one(QStringLiteral("lblProtectionParms[%1]").arg(i), v.lblProtectionParms[i]);
        one(QStringLiteral("lblProtectionParmVal[%1]").arg(i), v.lblProtectionParmVal[i]);
    }
    // Each row is read across before the next one. A band that was not run contributes just its
    // lblTestType text, since its five other labels must be hidden.
    for (int r = 0; r < 4; ++r) {
        one(QStringLiteral("lblTestType[%1]").arg(r), v.lblTestType[r]);
        one(QStringLiteral("lblInjectionCurrentData[%1]").arg(r), v.lblInjectionCurrentData[r]);
        one(QStringLiteral("lblTdMinData[%1]").arg(r), v.lblTdMinData[r]);
        one(QStringLiteral("lblTdMaxData[%1]").arg(r), v.lblTdMaxData[r]);
        one(QStringLiteral("lblTripTimeData[%1]").arg(r), v.lblTripTimeData[r]);
        one(QStringLiteral("lblStatusData[%1]").arg(r), v.lblStatusData[r]);
    }
    one(QStringLiteral("lblInjectionCurrentColumn"), v.lblInjectionCurrentColumn);
    one(QStringLiteral("lblTdMinColumn"), v.lblTdMinColumn);
    one(QStringLiteral("lblTdMaxColumn"), v.lblTdMaxColumn);
    one(QStringLiteral("lblTripTimeColumn"), v.lblTripTimeColumn);
    one(QStringLiteral("lblStatusColumn"), v.lblStatusColumn);
    one(QStringLiteral("lblAnnotate"), v.lblAnnotate);
    return lines;
}

// The layout tests state positions in twips while Qt keeps whole pixels, so the pixel position is
// scaled up for the comparison. An expected value must therefore be a multiple of
// Twips::kPerPixel.
int topTwips(const QWidget *w)
{
    return w->y() * Twips::kPerPixel;
}

// An image of the window, as its Print command makes it, in a PDF file.
bool printToPdf(TripTestDataView *view, const QString &pdf)
{
    // Choosing the PDF format makes the printer object work on a system without any printer, while
    // the window still goes through the same printForm() call that takes a QPrinter.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return view->printForm(printer);
}

QByteArray readAll(const QString &path)
{
    // The marker text for a file that cannot be opened differs from an empty result, so a missing
    // file does not pass for an empty one in a comparison.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    // A short write counts as failure too, as the number of bytes taken is compared with the
    // number given.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Fills the record inside a PC file with the same setup function that kitView() uses for a kit
// file, so one setup can be checked through both ways into the window.
PcStoredTestFileData pcFile(const FileSetup &setup, const QString &comments)
{
    PcStoredTestFileData pc;
    setup(pc.theTestFileData());
    pc.setTheTestComments(comments);
    return pc;
}

// Keeps every write of this process below limit bytes while it lives; a
// write past it fails as on a full disk.
class FileSizeLimit
{
public:
    // Lowers the limit for the whole process, not just for one file, so an object of this class
    // should live just around the call under test.
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Going past the limit raises SIGXFSZ, whose default action ends the process. With the
        // signal ignored the write returns an error instead, which is what the saving code has to
        // handle.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Starting from a copy keeps the hard limit as it was. Just the soft limit goes down, and
        // an ordinary process may raise that again up to the hard one, as the destructor does.
        rlimit lowered = m_old;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the signal handler. In the other order there would be a
        // moment with the low limit and the default action, in which a write could end the
        // process.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// A PC file as the window would write it from a kit file, with these bytes
// as its comments.
QByteArray fileWithComments(const QByteArray &commentBytes)
{
    // The contents of a PC file begin with this key and its opening parenthesis. With empty
    // comments the closing one follows directly, so inserting at key.size() puts the bytes exactly
    // between them. They go in raw and thus bypass any conversion from text, which lets a test use
    // bytes that no QString would produce.
    const QByteArray key = "theTestComments(";
    QByteArray contents = pcFile(automaticFile, QString()).fileContents();
    contents.insert(key.size(), commentBytes);
    return contents;
}

// Whether a new record reads contents without fault with this decimal separator.
bool readsWith(const QByteArray &contents, const QString &separator)
{
    // The separator is an override for the whole program, so it is taken back with nullopt before
    // returning. A file written with decimal commas does not parse while a point is set, and that
    // failure is how the caller finds out which one a seed file uses.
    GenPurposeFormatRoutines::setDecimalSeparatorForTests(separator);
    bool reads = true;
    try {
        // A temporary record does the reading, so nothing but the outcome is kept.
        PcStoredTestFileData().readFileContents(contents);
    } catch (const SerializationError &) {
        reads = false;
    }
    GenPurposeFormatRoutines::setDecimalSeparatorForTests(std::nullopt);
    return reads;
}

// The three ways by which text reaches the comments box. Each takes its own path through Qt's
// editor, so a filter on key presses alone would miss the other two.
enum class Entry { Typed, Pasted, InputMethod };

// Sends text to the box the way a user enters it: key by key (a line break
// as Return, a line separator as Shift+Return, a character beyond the basic
// plane as one key), through the clipboard, or committed by an input method.
void enter(QPlainTextEdit *box, Entry how, const QString &text)
{
    // Each way delivers its events before returning, so the caller can check the text and the
    // caret at once.
    switch (how) {
    case Entry::Typed:
        // The index counts UTF-16 units, not characters, which matters for the surrogate pairs
        // handled below.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'\n')
                QTest::keyClick(box, Qt::Key_Return);
            else if (text[i] == QChar::LineSeparator)
                QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
            else {
                // A character beyond the basic plane takes two units and must arrive in one key
                // event; sent singly, each half would be an invalid character of its own. The
                // index then skips the second half: with n = 2 it moves on by one here and by one
                // more in the loop.
                const qsizetype n = text[i].isHighSurrogate() ? 2 : 1;
                // The text of the event carries the character, as a letter such as omega has no
                // key code of its own to send; Key_unknown keeps the editor from taking it for a
                // shortcut.
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, text.mid(i, n), Qt::NoModifier);
                i += n - 1;
            }
        }
        break;
    case Entry::Pasted:
        QGuiApplication::clipboard()->setText(text);
        // Uses the platform's own key binding for Paste, so the text passes through the clipboard
        // and the editor's normal paste handling.
        QTest::keySequence(box, QKeySequence::Paste);
        break;
    case Entry::InputMethod: {
        // The event has a commit string and no preedit text, as when an input method finishes a
        // composition. sendEvent() delivers it directly, without waiting for the event loop.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(box, &commit);
        break;
    }
    }
}

// Runs the current row of the current test again, in a copy of this test
// program as the unprivileged user "nobody" (root writes wherever it likes),
// and fails with that run's output unless the row passed there.
void rerunRowAsNobody()
{
    // The checks in this function return from it alone when they skip or fail, not from the test
    // that called it. The caller must therefore return right after the call, or it would go on as
    // root.
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("setpriv (util-linux) is not installed");
    // The build folder may lie where "nobody" cannot go, so the program is copied to a temporary
    // folder. QTemporaryDir gives access to its owner alone, hence the chmod that lets others
    // enter and read.
    QTemporaryDir reachable;
    QVERIFY(reachable.isValid());
    QCOMPARE(chmod(qPrintable(reachable.path()), 0755), 0);
    const QString copy = reachable.filePath(QStringLiteral("tst_documentwindow"));
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    QCOMPARE(chmod(qPrintable(copy), 0755), 0);

    // Function and row name together form the argument "function:row", by which Qt Test runs a
    // single row. It is passed as one argument without a shell, so the blanks and commas in a row
    // name do no harm.
    const QString test = QLatin1String(QTest::currentTestFunction());
    const QString row = QLatin1String(QTest::currentDataTag());
    QProcess run;
    // Standard output and error share one stream, so a failure's output is printed in the order it
    // arose.
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.setWorkingDirectory(reachable.path());
    // The home and runtime folders of the calling user are closed to "nobody". HOME is pointed at
    // the readable folder and the runtime folder is dropped from the environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), reachable.path());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    run.setProcessEnvironment(env);
    // Clearing the supplementary groups matters: otherwise the process would keep those of root
    // and might still have rights through them. The "--" ends the options of setpriv, and what
    // follows is the program with its argument.
    run.start(setpriv, {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                        QStringLiteral("--clear-groups"), QStringLiteral("--"), copy, test + QLatin1Char(':') + row});
    QVERIFY2(run.waitForFinished(60000), "the run as nobody did not finish");
    const QString output = QString::fromLocal8Bit(run.readAll());
    // The exit code alone is not enough, since a skipped row also ends with 0. Looking for the
    // PASS line of this very row proves that it ran to its end.
    const QString passed = QStringLiteral("PASS   : TestDocumentWindow::%1(%2)").arg(test, row);
    const bool rowPassed = run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0 && output.contains(passed);
    if (!rowPassed)
        qInfo().noquote() << output;
    QVERIFY2(rowPassed, "the row failed when run as nobody (its output is above)");
}

// The two document windows' places told apart by kind: each arrangement
// leaves its own mark, whichever window it puts first.
QString arrangementOf(const QMdiArea *area, const QList<QPoint> &placed)
{
    // The list comes in order of creation, so windows[0] is the document shown first and belongs
    // to placed[0]. The checks below rely on that pairing.
    const QList<QMdiSubWindow *> windows = area->subWindowList();
    const QRect view = area->viewport()->rect();
    if (windows.size() != 2)
        return QStringLiteral("%1 windows").arg(windows.size());
    // The icon case is told apart first, because the other checks compare sizes of full windows.
    // It also demands that the window that is not minimised stayed where the test put it. Both
    // bottoms are QRect's inclusive edges, so they can be compared directly.
    if (windows[1]->isMinimized()) {
        const QRect icon = windows[1]->geometry();
        const bool atBottomLeft = icon.x() == 0 && icon.bottom() == view.bottom();
        return windows[0]->pos() == placed[0] && atBottomLeft ? QStringLiteral("icon at the bottom left")
                                                               : QStringLiteral("other");
    }
    if (windows[0]->pos() == placed[0] && windows[1]->pos() == placed[1])
        return QStringLiteral("as placed");
    QRect a = windows[0]->geometry();
    QRect b = windows[1]->geometry();
    // Sorts the two by their top edge, then by their left one, so that a is the upper or left
    // window. Which document an arrangement puts first thus does not matter below.
    if (std::pair(b.y(), b.x()) < std::pair(a.y(), a.x()))
        std::swap(a, b);
    // Cascaded means that the second window is shifted both right and down and still overlaps the
    // first.
    if (a.topLeft() == QPoint(0, 0) && b.x() > 0 && b.y() > 0 && a.intersects(b))
        return QStringLiteral("cascaded");
    // QRect::bottom() is the last row inside the rectangle, so the next window starts one further:
    // a height of 400 from 0 gives bottom 399, and b must start at 400. Together with the widths
    // and the lower edge this means that the two fill the area without gap or overlap.
    if (a.topLeft() == QPoint(0, 0) && b.x() == 0 && b.y() == a.bottom() + 1 && a.width() == view.width()
        && b.width() == view.width() && b.bottom() == view.bottom())
        return QStringLiteral("one above the other");
    // The same test turned by a quarter: the windows touch at a vertical edge and fill the area
    // from left to right.
    if (a.topLeft() == QPoint(0, 0) && b.y() == 0 && b.x() == a.right() + 1 && a.height() == view.height()
        && b.height() == view.height() && b.right() == view.right())
        return QStringLiteral("side by side");
    return QStringLiteral("other");
}

} // namespace

// Registering the types lets them serve as columns of Qt Test data tables, from which QFETCH reads
// them back.
Q_DECLARE_METATYPE(FileSetup)
Q_DECLARE_METATYPE(Entry)

class TestDocumentWindow : public QObject
{
    Q_OBJECT

private:
    // One folder for all tests. Files stay in it from one row to the next, so a test that depends
    // on a file being absent must remove it or compare listings taken before and after.
    QTemporaryDir *folder = nullptr;
    // Holds the windows that kitView() and pcView() create outside the main window. The pointers
    // turn null when a window is deleted by other means, so cleanup() cannot delete one twice.
    QList<QPointer<TripTestDataView>> views;
    // Counts the file dialogs asked for since the last cleanup(). Tests use it to tell a Save that
    // knew its file name from one that had to ask.
    int dialogsShown = 0;

    QString path(const QString &name) const { return folder->filePath(name); }

    // Shows a record as if it came from the kit. The record is a local that ends with this
    // function, so the window has to work on its own copy. The tag holds the index of the file at
    // the kit, which the purge command reads.
    TripTestDataView *kitView(const FileSetup &setup, const QString &tag = QStringLiteral("3"))
    {
        TkStoredTestFileData data;
        setup(data);
        auto *view = new TripTestDataView;
        views << view;
        view->displayTestFileFromTestkit(data);
        view->Tag = tag;
        return view;
    }

    // Shows a record as if it was read from a file. The caption plays the part of the path: the
    // first activation takes the file name from it, so a test that wants to save must pass a real
    // path and then call Form_Activate(). The tag "1" marks a PC file.
    TripTestDataView *pcView(const PcStoredTestFileData &pc, const QString &caption)
    {
        auto *view = new TripTestDataView;
        views << view;
        view->displayTestFileFromPc(pc);
        view->setWindowTitle(caption);
        view->Tag = QStringLiteral("1");
        return view;
    }

    // Kit test files in slots 0 and 1, captioned "doc 0" and "doc 1", shown
    // in the main window in that order; their frames.
    static QList<QMdiSubWindow *> showTwoDocuments(MdiParent *main)
    {
        // These windows live in the slots of MdiParent and are not entered in views; cleanup()
        // leaves them to MdiParent::unloadForm(). Caption and tag are set before showDocument(),
        // because showing the window activates it and the first activation reads them.
        for (int slot : {0, 1}) {
            TripTestDataView *view = MdiParent::testDataViews(slot);
            view->displayTestFileFromTestkit(TkStoredTestFileData());
            view->Tag = QString::number(slot);
            view->setWindowTitle(QStringLiteral("doc %1").arg(slot));
            main->showDocument(view);
        }
        return main->mdiArea()->subWindowList();
    }

    // Every file dialog answered with this path (or cancelled), counted.
    void answerFileDialogs(std::optional<QString> answer)
    {
        // The kind of dialog is ignored, so open and save dialogs get the same answer until the
        // next call. An empty optional stands for Cancel. The function captures this object, which
        // is why cleanup() removes it again.
        CommonFileDialog::setAnswerForTests([this, answer](CommonFileDialog::Kind) {
            ++dialogsShown;
            return answer;
        });
    }

private slots:
    void initTestCase()
    {
        folder = new QTemporaryDir;
        ProgramPaths::setProgramFolder(folder->path());
        // A failure here stops the whole run, as Qt Test runs no test function after a failed
        // initTestCase(). The texts expected throughout come from this database.
        QVERIFY(StringsDbFile::installTwoPerSet());
    }

    // Runs after every test and every data row, also after a failed one, so each starts without
    // windows, without a prepared dialog answer and with the count at zero.
    void cleanup()
    {
        // The pointer may be null when the window is gone already, and deleting a null pointer
        // does nothing.
        for (const QPointer<TripTestDataView> &v : views)
            delete v.data();
        views.clear();
        MdiParent::unloadForm();
        CommonFileDialog::setAnswerForTests({});
        dialogsShown = 0;
    }

    void cleanupTestCase()
    {
        // The program's path is reset before the folder is deleted, so that it does not go on
        // naming a folder that no longer exists.
        ProgramPaths::setProgramFolder(QString());
        delete folder;
    }

    void showsTheTestFile_data()
    {
        // The values are wrapped in FileSetup below because a row must hold exactly the type of
        // its column; a plain function name would not match it.
        QTest::addColumn<FileSetup>("setup");
        QTest::addColumn<QStringList>("shown");

        // Mask bits 0x4000 and 0x0200 give two parameters, which take slots 0 and 1 without a gap
        // for the unset ones between them. Of the four allowed bands three were not run and keep
        // their row with the remark, so the ground-fault result stays in row 3.
        QTest::newRow("automatic: set bits fill the left column, untested bands say so")
            << FileSetup(automaticFile)
            << QStringList{kTitle0, QStringLiteral("lblTitle[1]: Protection Parameters:"),
                           QStringLiteral("lblTitle[2]: Automatic Trip Curve Test Results:")}
                   + breakerSection(kFixtureBreaker)
                   + QStringList{QStringLiteral("lblProtectionParms[0]: Ir:"),
                                 QStringLiteral("lblProtectionParmVal[0]: 0.8   (320 A)"),
                                 QStringLiteral("lblProtectionParms[1]: tsd:"),
                                 QStringLiteral("lblProtectionParmVal[1]: 0.2 s  On"),
                                 notRun(0, "Long Time"), notRun(1, "Short Time"), notRun(2, "Instantaneous")}
                   + groundFaultRow(3) + kAlwaysShown;
        // Without a protection section the second title becomes that of the results and the third
        // is hidden. Bands not run leave no row here, so the ground-fault result moves up to row
        // 0.
        QTest::newRow("manual: no protection section, only the bands run")
            << FileSetup(manualFile)
            << QStringList{kTitle0, QStringLiteral("lblTitle[1]: Manual Trip Curve Test Results:")}
                   + breakerSection(kFixtureBreaker) + groundFaultRow(0)
                   + kAlwaysShown;
        // All twelve breaker values read "Unknown", and so does the one protection parameter its
        // mask bit asks for. The masks of the test bands were not set, so no result row is
        // expected.
        QTest::newRow("unknown values")
            << FileSetup(unknownsFile)
            << QStringList{kTitle0, QStringLiteral("lblTitle[1]: Protection Parameters:"),
                           QStringLiteral("lblTitle[2]: Automatic Trip Curve Test Results:")}
                   + breakerSection(QStringList(12, QStringLiteral("Unknown")))
                   + QStringList{QStringLiteral("lblProtectionParms[0]: Io:"),
                                 QStringLiteral("lblProtectionParmVal[0]: Unknown")}
                   + kAlwaysShown;
    }

    void showsTheTestFile()
    {
        QFETCH(FileSetup, setup);
        QFETCH(QStringList, shown);
        TripTestDataView *fromKit = kitView(setup);
        QCOMPARE(shownLabels(*fromKit), shown);
        // A file from the kit has not been saved on the PC yet, so Save is open at once, and the
        // kit's copy can be purged.
        QVERIFY(fromKit->menuEntrySave->isEnabled());
        QVERIFY(fromKit->menuEntryPurgeSingleFromTestKit->isEnabled());

        // The same record brought in from a PC file must give exactly the same labels; the two
        // windows may differ in their comments and their menu entries only.
        TripTestDataView *fromPc = pcView(pcFile(setup, QStringLiteral("x")), QStringLiteral("file"));
        QCOMPARE(shownLabels(*fromPc), shown);
        // Filling the comments box marks them changed on the way; the file
        // as opened has nothing to save.
        QCOMPARE(fromPc->txtAnnotate->toPlainText(), QStringLiteral("x"));
        QVERIFY(!fromPc->menuEntrySave->isEnabled());
        QVERIFY(!fromPc->menuEntryPurgeSingleFromTestKit->isEnabled());
    }

    void protectionSlotsFillLeftColumnFirst()
    {
        TripTestDataView *view = kitView([](TkStoredTestFileData &d) {
            automaticFile(d);
            // 0xFFC0 has the upper ten bits set, one for each parameter, so all ten slots are
            // filled and the list below states the order of the bits from the top.
            d.theBreaker().setProtectionParamsMask(qint16(0xFFC0));
        });
        const QStringList order = {"Io:", "Ir:", "tr:", "Idmtl:", "Im:", "Isd:", "tsd:", "Ii:", "Ig:", "tg:"};
        for (int slot = 0; slot < 10; ++slot) {
            QCOMPARE(view->lblProtectionParms[slot]->text(), order[slot]);
            // Five slots to a column, 240 twips apart. Slot 7 is the third of the right column:
            // 3360 + 240 * 2 = 3840 from the top and 4080 from the left.
            QCOMPARE(topTwips(view->lblProtectionParms[slot]), 3360 + 240 * (slot % 5));
            QCOMPARE(view->lblProtectionParms[slot]->x() * 15, slot < 5 ? 240 : 4080);
        }
    }

    void manualFileCollapsesTheProtectionSection()
    {
        TripTestDataView *automatic = kitView(automaticFile);
        TripTestDataView *manual = kitView(manualFile);
        QCOMPARE(automatic->height() * 15, 10125);
        // The window shrinks by 2880 twips, which is also the distance by which the results and
        // the comments move up below.
        QCOMPARE(manual->height() * 15, 10125 - 2880);
        // The last two entries are the line and the title that are not expected to move; the
        // others are the second title and what lies beneath the protection section.
        const auto tops = [](const TripTestDataView *v) {
            return QList<int>{topTwips(v->lblTitle[1]), topTwips(v->lblInjectionCurrentColumn),
                              topTwips(v->lblTdMinColumn), topTwips(v->lblTestType[0]), topTwips(v->lblAnnotate),
                              topTwips(v->txtAnnotate), topTwips(v->Line3), topTwips(v->lblTitle[2])};
        };
        QCOMPARE(tops(automatic), (QList<int>{2640, 6120, 6240, 6600, 8280, 8640, 6000, 5520}));
        // Compared with the line above, the five entries from the column heading to the comments
        // box are each 2880 less, such as 6120 to 3240. The second title stays at 2640 because it
        // now heads the results.
        QCOMPARE(tops(manual), (QList<int>{2640, 3240, 3360, 3720, 5400, 5760, 6000, 5520}));
    }

    // The saved file is the window's own copy with the comments in the box;
    // Save needs no name once one is known.
    void saveAndSaveAsRoundTrip()
    {
        // (The text drops a value's leading blanks, so the serial has none.)
        TripTestDataView *view = kitView([](TkStoredTestFileData &d) {
            automaticFile(d);
            d.theBreaker().setSerialNum(QStringLiteral("TU 77"));
        });
        // The window is not in the main window's area, so nothing activates it and the test does
        // so by hand. For a kit file the first activation finds no file name, and the next Save
        // has to ask for one.
        view->Form_Activate();
        QVERIFY(view->currentFileName().isEmpty());
        // The text has what could upset the file format: parentheses, which also delimit its
        // values, a line break and a tab.
        const QString comments = QStringLiteral("Checked (again)\nby\tme");
        view->txtAnnotate->setPlainText(comments);

        const QString target = path(QStringLiteral("saved.vtf"));
        answerFileDialogs(target);
        view->menuEntrySave->trigger(); // no name yet: Save As
        QCOMPARE(dialogsShown, 1);
        QCOMPARE(view->windowTitle(), target);
        QCOMPARE(view->currentFileName(), target);
        QVERIFY(!view->menuEntrySave->isEnabled());

        PcStoredTestFileData back;
        back.readFile(target);
        // The box holds a line break as a single LF, the file as CR LF, so the text read back
        // differs from the one entered in just that.
        QCOMPARE(back.theTestComments(), QStringLiteral("Checked (again)\r\nby\tme"));
        QCOMPARE(back.serialization(0), view->testFile().serialization(0));
        // The file ends with the last closing parenthesis and an empty line; this guards the
        // layout of the end, which reading the file back would not reveal.
        QVERIFY(readAll(target).endsWith(")\r\n\r\n"));

        // One more character marks the comments unsaved; Save writes them
        // to the same file without asking.
        QTest::keyClick(view->txtAnnotate, Qt::Key_Exclam);
        QVERIFY(view->menuEntrySave->isEnabled());
        view->menuEntrySave->trigger();
        QCOMPARE(dialogsShown, 1);
        QVERIFY(!view->menuEntrySave->isEnabled());
        back.readFile(target);
        // The check asks just whether the character is there, not where, since the place depends
        // on the caret.
        QVERIFY(back.theTestComments().contains(QLatin1Char('!')));

        // Opened again, the file shows what was saved.
        TripTestDataView *reopened = pcView(back, target);
        // The saved window and the reopened one are compared with each other, so what a reader
        // sees must survive the way through the file.
        QCOMPARE(shownLabels(*reopened), shownLabels(*view));
        QCOMPARE(reopened->txtAnnotate->toPlainText(), view->txtAnnotate->toPlainText());
    }

    void cancelledSaveAsChangesNothing_data()
    {
        QTest::addColumn<bool>("named"); // the window has a file to save to
        QTest::newRow("Save As in a window with a file") << true;
        QTest::newRow("Save in a window without a name") << false;
    }

    // Cancelling the dialog is no failure: no box, no file written, the
    // window's name, caption, Save mark and test file as they were.
    void cancelledSaveAsChangesNothing()
    {
        QFETCH(bool, named);
        const QString file = path(QStringLiteral("kept.vtf"));
        // Differs from what the window would write in both record and comments, so an overwritten
        // file cannot go unnoticed.
        const QByteArray old = pcFile(manualFile, QStringLiteral("the old comments")).fileContents();
        QVERIFY(writeBytes(file, old));
        TripTestDataView *view = named ? pcView(pcFile(automaticFile, QString()), file) : kitView(automaticFile);
        if (!named)
            view->setWindowTitle(QStringLiteral("Feeder 9"));
        // Makes the window take its name: the path in the first case, none in the second. The
        // comments are changed afterwards so that Save is enabled and there is something a false
        // save could write.
        view->Form_Activate();
        view->txtAnnotate->setPlainText(QStringLiteral("not saved yet"));
        const QString caption = view->windowTitle();
        const QString record = view->testFile().serialization(0);
        const QStringList filesBefore = QDir(folder->path()).entryList(QDir::Files);
        answerFileDialogs(std::nullopt);

        // The driver gets no box to expect, so any box that opens lands in its list of unexpected
        // ones instead of blocking the test.
        ModalDriver driver(3000);
        (named ? view->menuEntrySaveAs : view->menuEntrySave)->trigger();
        // Lets the event loop run, so that a box opened with a delay is seen as well before the
        // checks.
        EventLoopWait::passes();

        QCOMPARE(dialogsShown, 1);
        QCOMPARE(driver.unexpected, QStringList());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // Compares the listing from before the command, which catches a file written under some
        // other name, a temporary one included.
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files), filesBefore);
        QCOMPARE(readAll(file), old);
        QCOMPARE(view->currentFileName(), named ? file : QString());
        QCOMPARE(view->windowTitle(), caption);
        QVERIFY(view->menuEntrySave->isEnabled());
        QCOMPARE(view->testFile().serialization(0), record);
    }

    void saveFailureKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("asNewName");
        QTest::addColumn<QString>("fileName");
        // The old file is longer than the limit lets a write go: a save
        // that emptied it first would leave a stump.
        QTest::newRow("Save: write cut short") << false << "old.vtf";
        QTest::newRow("Save As: write cut short") << true << "old.vtf";
        QTest::newRow("Save As: folder missing") << true << "no/such/folder/new.vtf";
    }

    void saveFailureKeepsTheOldFile()
    {
        QFETCH(bool, asNewName);
        QFETCH(QString, fileName);
        const QString target = path(fileName);
        // This must stay longer than the 256 bytes allowed below, or an old file cut short could
        // look complete.
        const QByteArray old = pcFile(manualFile, QStringLiteral("the old comments")).fileContents();
        if (QFileInfo(target).dir().exists())
            QVERIFY(writeBytes(target, old));

        TripTestDataView *view = pcView(pcFile(automaticFile, QString()), target);
        view->Form_Activate();
        QCOMPARE(view->currentFileName(), target);
        // The caption equalled the file name until here. Making it different lets the last checks
        // show that a failed save leaves the caption alone.
        view->setWindowTitle(QStringLiteral("caption before"));
        view->txtAnnotate->setPlainText(QStringLiteral("new comments"));
        answerFileDialogs(target);

        ModalDriver driver(5000);
        driver.answerMessageBox(QMessageBox::Ok);
        {
            // The limit covers the whole process, the test log included, so the block ends it as
            // soon as the command returns. 256 bytes are too few for the new contents, which makes
            // the write fail part of the way.
            FileSizeLimit limit(256);
            (asNewName ? view->menuEntrySaveAs : view->menuEntrySave)->trigger();
        }
        QVERIFY(driver.allHandled());
        QCOMPARE(driver.messageTexts,
                 QStringList{QStringLiteral("An error occurred while attempting to save the file.\t\r\n"
                                            "The operation has been aborted. : ")
                             + target});
        // An existing file must be unchanged to the byte; where the folder is missing, no file may
        // have come into being.
        if (QFileInfo(target).dir().exists())
            QCOMPARE(readAll(target), old);
        else
            QVERIFY(!QFile::exists(target));
        // The comments are still unsaved, so Save must stay enabled for another attempt.
        QVERIFY(view->menuEntrySave->isEnabled());
        QCOMPARE(view->windowTitle(), QStringLiteral("caption before"));
        QCOMPARE(view->currentFileName(), target);
        QCOMPARE(dialogsShown, asNewName ? 1 : 0);
    }

    // A folder the user may not write takes no temporary file beside the
    // old one; a file there that the user may write is then written in place.
    void saveWhereTheFolderTakesNoNewFile_data()
    {
        // The numbers are octal file permissions: 0666 lets everyone write the file, 0444 no one.
        // The folder is read-only in both rows.
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<bool>("written");
        QTest::newRow("file writable, written in place") << 0666 << true;
        QTest::newRow("file read-only too, 362 and the file kept") << 0444 << false;
    }

    void saveWhereTheFolderTakesNoNewFile()
    {
        QFETCH(int, fileMode);
        QFETCH(bool, written);
        // File permissions do not bind root, so the save would succeed in both rows and prove
        // nothing. The row then runs in a second process, where this condition is false and the
        // rest is carried out.
        if (geteuid() == 0) {
            rerunRowAsNobody();
            return;
        }
        QTemporaryDir dir;
        const QString locked = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(locked));
        const QString target = locked + QStringLiteral("/old.vtf");
        const QByteArray old = pcFile(manualFile, QStringLiteral("the old comments")).fileContents();
        QVERIFY(writeBytes(target, old));
        // Set by chmod because the permissions of a new file are reduced by the process's umask.
        QCOMPARE(chmod(qPrintable(target), mode_t(fileMode)), 0);
        // Without write permission on the folder no file can be created, renamed or removed in it,
        // while an existing file can still be written if its own permissions allow that.
        QCOMPARE(chmod(qPrintable(locked), 0555), 0);
        // Gives the folder back its write permission on every way out. It is declared after dir
        // and so runs before dir's destructor, which could not empty a locked folder.
        const auto unlock = qScopeGuard([&locked] { chmod(qPrintable(locked), 0755); });
        // Proves that the lock works on this file system before the result is judged by it.
        QVERIFY(!QFile(locked + QStringLiteral("/new")).open(QIODevice::WriteOnly));

        TripTestDataView *view = pcView(pcFile(automaticFile, QString()), target);
        view->Form_Activate();
        view->txtAnnotate->setPlainText(QStringLiteral("new comments"));
        ModalDriver driver(3000);
        if (!written)
            driver.answerMessageBox(QMessageBox::Ok, QStringLiteral("An error occurred while attempting to save the file."));
        view->menuEntrySave->trigger();
        QVERIFY2(driver.allHandled(), qPrintable(driver.pending()));
        QCOMPARE(driver.log.size(), written ? 0 : 1);
        // Both rows compare all bytes: either the complete new contents or the complete old ones,
        // nothing between.
        QCOMPARE(readAll(target), written ? view->testFile().fileContents() : old);
        QCOMPARE(view->menuEntrySave->isEnabled(), !written);
        // No temporary file may be left beside the old one, whichever way the save went.
        QCOMPARE(QDir(locked).entryList(QDir::Files), QStringList{QStringLiteral("old.vtf")});
    }

    // Opening a PC file and saving it untouched writes what Save of the
    // record read from that file writes, byte for byte: the comments box
    // would read every line end back as CR LF (and toPlainText() a no-break
    // space as a space), and none of that may reach the file.
    void untouchedFileSavesAsRead_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("separator"); // the decimal separator it was written with

        // The fuzz seeds: PC files written from the simulated kit's stored files.
        const QFileInfoList seeds =
            QDir(QStringLiteral(TREVOND_SOURCE_DIR "/fuzz/corpus/pcfile")).entryInfoList(QDir::Files, QDir::Name);
        // Without this check a wrong path would produce no seed rows, and the test would pass
        // without having tried them. The scenarios below are checked for the same reason.
        QVERIFY(!seeds.isEmpty());
        for (const QFileInfo &seed : seeds) {
            const QByteArray contents = readAll(seed.filePath());
            // A seed does not say which decimal separator it was written with. The point is tried
            // first, and a file that does not read with it is taken to have commas.
            const QString separator = readsWith(contents, QStringLiteral(".")) ? QStringLiteral(".") : QStringLiteral(",");
            QTest::addRow("seed %s", qPrintable(seed.fileName())) << contents << separator;
        }
        // Every stored file of every simulated-kit scenario, saved from the kit.
        const QFileInfoList scenarios =
            QDir(QStringLiteral(TREVOND_SOURCE_DIR "/simkit/scenarios")).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        QVERIFY(!scenarios.isEmpty());
        for (const QFileInfo &file : scenarios) {
            const std::optional<SimKitScenario> scenario = SimKitScenario::fromFile(file.filePath());
            QVERIFY(scenario);
            for (const SimKitScenario::TestFile &stored : scenario->testFiles) {
                PcStoredTestFileData pc;
                // The stored file is turned into a record in the form the kit would deliver it and
                // then put into a PC file, as the window does when it saves a kit file.
                pc.theTestFileData().clone(KitStoredFile::asRead(stored));
                QTest::addRow("%s: %s", qPrintable(file.fileName()), qPrintable(stored.name))
                    << pc.fileContents() << QStringLiteral(".");
            }
        }
        QTest::newRow("automatic file with comments")
            << pcFile(automaticFile, QStringLiteral("On site (bay 4)\r\n\tsecond line")).fileContents() << ".";
        QTest::newRow("manual file") << pcFile(manualFile, QStringLiteral("x")).fileContents() << ".";
        QTest::newRow("unknown values") << pcFile(unknownsFile, QString()).fileContents() << ".";
        // Written by hand with most keys absent. Saving it need not give these bytes back; the
        // test compares with what the record read from them writes.
        QTest::newRow("file with few keys") << QByteArray("theTestComments(second)\r\ntheTestFileData(testType(1))\r\n")
                                            << ".";
        QTest::newRow("comments with lone LF, lone CR and no-break spaces")
            << fileWithComments("lone LF\nlone CR\rboth\r\nno-break\xA0space\xA0\r") << ".";
        QTest::newRow("the five bytes Windows-1252 leaves undefined")
            << fileWithComments("undefined \x81\x8D\x8F\x90\x9D bytes") << ".";
        QByteArray everyByte("x");
        // The two parentheses are left out because they delimit values in the file and would
        // change its structure. All other bytes, control characters included, must come through.
        for (int b = 0; b < 256; ++b) {
            if (b != '(' && b != ')')
                everyByte += char(b);
        }
        QTest::newRow("every byte but the parentheses") << fileWithComments(everyByte) << ".";
    }

    void untouchedFileSavesAsRead()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, separator);
        // Must be set before the first read, as it decides how the numbers are parsed; the guard
        // takes it back when the row ends, also after a failed check.
        GenPurposeFormatRoutines::setDecimalSeparatorForTests(separator);
        const auto restoreSeparator = qScopeGuard([] { GenPurposeFormatRoutines::setDecimalSeparatorForTests(std::nullopt); });
        // The expected bytes are made without any window: read the contents into a record, write
        // the record, keep the result. The file is then removed, so the later comparison can only
        // succeed if the window wrote it again.
        PcStoredTestFileData read;
        read.readFileContents(contents);
        const QString saved = path(QStringLiteral("saved untouched.vtf"));
        QVERIFY(read.writeFile(saved));
        const QByteArray expected = readAll(saved);
        QVERIFY(QFile::remove(saved));

        KitConnection kit(KitConnection::InMemory);
        MdiParent *main = loadMainWindowAfterFailedRoad(kit);
        QVERIFY(main);
        const QString opened = path(QStringLiteral("opened untouched.vtf"));
        QVERIFY(writeBytes(opened, contents));
        answerFileDialogs(opened);
        // The file goes through the real open command, so the comments box gets filled and its
        // change mark is set and cleared on the way. Save As then needs a name other than the
        // opened one, hence the second answer.
        main->menuEntryOpenFiles->trigger();
        TripTestDataView *view = MdiParent::existingTestDataView(0);
        QVERIFY(view);
        QCOMPARE(view->currentFileName(), opened);

        ModalDriver driver(3000);
        answerFileDialogs(saved);
        view->menuEntrySaveAs->trigger();
        // No box may have appeared during the save; an error box would be in the log.
        QVERIFY(driver.log.isEmpty());
        QCOMPARE(readAll(saved), expected);
    }

    // The box takes only characters a PC file can hold, however they come;
    // what it holds is saved as it is, line breaks as CR LF.
    void commentsTakeOnlyWhatTheFileHolds_data()
    {
        QTest::addColumn<QString>("before"); // the comments the file held
        QTest::addColumn<int>("at");         // the caret when the text comes; -1: the end
        QTest::addColumn<Entry>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<int>("caret"); // after the text came

        // Omega and the check mark have no place in the code page. Dropping each leaves the blanks
        // on both sides of it, so the result has two double blanks and 14 characters, which is
        // also where the caret must end.
        const QString outside = QStringLiteral("Ohm \u03A9 check \u2713 ok");
        const QString taken = QStringLiteral("Ohm  check  ok");
        QTest::newRow("typed: characters outside the code page are not taken")
            << "" << -1 << Entry::Typed << outside << taken << 14;
        QTest::newRow("pasted: the rest of the paste is taken") << "" << -1 << Entry::Pasted << outside << taken << 14;
        QTest::newRow("input method: the rest of the commit is taken")
            << "" << -1 << Entry::InputMethod << outside << taken << 14;
        // The caret starts between a and b. The x and y are taken, the character between them is
        // not, giving "axyb" with the caret after the y at 3. Its two halves must not count as
        // positions.
        QTest::newRow("typed: a character beyond the basic plane")
            << "ab" << 1 << Entry::Typed << QStringLiteral("x\U0001F600y") << "axyb" << 3;
        QTest::newRow("pasted into the middle: the caret follows what was taken")
            << "ab" << 1 << Entry::Pasted << QStringLiteral("x\u03A9\U0001F600y") << "axyb" << 3;
        // These characters all exist in the code page, so all 12 stay and the caret ends at 12. A
        // no-break space must not turn into an ordinary one.
        QTest::newRow("typed: no-break space, euro sign and accents are kept")
            << "" << -1 << Entry::Typed << QStringLiteral("1\u00A0000 \u20AC caf\u00E9") << QStringLiteral("1\u00A0000 \u20AC caf\u00E9") << 12;
        QTest::newRow("pasted: what the code page's undefined bytes read as is kept")
            << "" << -1 << Entry::Pasted << QStringLiteral("\u0081\u008D\u008F\u0090\u009D")
            << QStringLiteral("\u0081\u008D\u008F\u0090\u009D") << 5;
        // A line break counts as one position in the box and two bytes in the file: the caret
        // stands at 5 while the saved text has 7 characters.
        QTest::newRow("typed: Return and Shift+Return give CR LF")
            << "" << -1 << Entry::Typed << QStringLiteral("a\nb\u2028c") << "a\r\nb\r\nc" << 5;
        // The LF and the CR LF each become one break in the box: 3 + 1 + 3 + 1 + 5 gives the caret
        // 13.
        QTest::newRow("pasted: line breaks give CR LF") << "" << -1 << Entry::Pasted << "one\ntwo\r\nthree"
                                                        << "one\r\ntwo\r\nthree" << 13;
        // One typed character makes the whole text come from the box, so the lone line ends are
        // written as CR LF. The ten positions already there and the new "!" give 11.
        QTest::newRow("typed into a file with lone line ends: they become CR LF, the rest stays")
            << QStringLiteral("a\nb\rc\r\nd\u00A0e\u0081") << -1 << Entry::Typed << "!"
            << QStringLiteral("a\r\nb\r\nc\r\nd\u00A0e\u0081!") << 11;
    }

    void commentsTakeOnlyWhatTheFileHolds()
    {
        QFETCH(QString, before);
        QFETCH(int, at);
        QFETCH(Entry, how);
        QFETCH(QString, text);
        QFETCH(QString, saved);
        QFETCH(int, caret);
        TripTestDataView *view = pcView(pcFile(automaticFile, before), QStringLiteral("opened"));
        // textCursor() returns a copy; moving it has no effect on the box until setTextCursor()
        // hands it back.
        QTextCursor cursor = view->txtAnnotate->textCursor();
        if (at < 0)
            cursor.movePosition(QTextCursor::End);
        else
            cursor.setPosition(at);
        view->txtAnnotate->setTextCursor(cursor);

        enter(view->txtAnnotate, how, text);
        QCOMPARE(view->txtAnnotate->textCursor().position(), caret);
        QVERIFY(view->menuEntrySave->isEnabled());

        const QString target = path(QStringLiteral("edited.vtf"));
        answerFileDialogs(target);
        ModalDriver driver(3000);
        view->menuEntrySaveAs->trigger();
        QVERIFY(driver.log.isEmpty());
        // Compares with a file built directly from the expected comments, so the rest of the
        // record is checked along with them.
        QCOMPARE(readAll(target), pcFile(automaticFile, saved).fileContents());
    }

    // Printed through Qt's printer into a PDF: the page carries the window's
    // texts, so a real printer gets the same picture.
    void printsTheWindow()
    {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        TripTestDataView *view = kitView(automaticFile);
        view->txtAnnotate->setPlainText(QStringLiteral("Printed remark"));
        const QString pdf = path(QStringLiteral("page.pdf"));
        QVERIFY(printToPdf(view, pdf));

        QProcess extract;
        // The layout option keeps texts that stand side by side on one line, and "-" sends the
        // result to standard output, where the test reads it.
        extract.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(extract.waitForFinished(20000));
        const QString page = QString::fromUtf8(extract.readAllStandardOutput());
        for (const char *expected : {"Circuit Breaker Parameters:", "S1 one", "TU 77", "0.8 (320 A)", "Ground Fault",
                                     "480 A", ".250 s", "Test Passed", "Printed remark"}) {
            // The extraction pads with blanks to imitate the layout. simplified() reduces each run
            // of them to one, which is why the text sought is "0.8 (320 A)" with a single blank
            // although the label has three.
            QVERIFY2(page.simplified().contains(QLatin1String(expected)),
                     qPrintable(QStringLiteral("missing %1 in:\n%2").arg(QLatin1String(expected), page)));
        }
    }

    // The page is the form, not the editing of it: with the comments box
    // focused and its cursor steady, the pages printed with the cursor at
    // the start and at the end of the same text are the same picture. On
    // screen the cursor stays, and the box takes typing as before.
    void printShowsNoTextCursor()
    {
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        QVERIFY2(!pdftoppm.isEmpty(), "pdftoppm (poppler-utils) is not installed");
        QStyleHints *hints = QGuiApplication::styleHints();
        const int flashTime = hints->cursorFlashTime();
        const auto restoreFlash = qScopeGuard([hints, flashTime] { hints->setCursorFlashTime(flashTime); });
        // A flash time of 0 stops the blinking, so the cursor is drawn in every picture. With a
        // blinking one the two pages could match by chance of timing.
        hints->setCursorFlashTime(0);

        TripTestDataView *view = kitView(automaticFile);
        view->txtAnnotate->setPlainText(QStringLiteral("Remark under the cursor"));
        view->show();
        // The box receives the keyboard focus, and with it a visible cursor, only in an active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(view));
        view->txtAnnotate->setFocus();
        QVERIFY(view->txtAnnotate->hasFocus());

        QList<QImage> pages;
        for (const QTextCursor::MoveOperation where : {QTextCursor::Start, QTextCursor::End}) {
            view->txtAnnotate->moveCursor(where);
            const QString name = QStringLiteral("cursor-%1").arg(int(where));
            // The screen picture before printing must equal the one after it: the cursor may be
            // kept off the page, but it has to be back on screen.
            const QImage screen = view->grab().toImage();
            QVERIFY(printToPdf(view, path(name + QStringLiteral(".pdf"))));
            QCOMPARE(view->grab().toImage(), screen);
            QProcess raster;
            // Turns the page into an image at 150 dots per inch. The single-file option leaves out
            // the page number, so the name with ".png" added is the file read below.
            raster.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                    QStringLiteral("-singlefile"), path(name + QStringLiteral(".pdf")), path(name)});
            QVERIFY(raster.waitForFinished(20000));
            pages << QImage(path(name + QStringLiteral(".png")));
            QVERIFY2(!pages.last().isNull(), raster.readAllStandardError().constData());
        }
        QCOMPARE(pages[0], pages[1]);
        // The last round left the cursor at the end, so the typed character must be appended
        // there; it shows that printing left the box editable.
        QTest::keyClicks(view->txtAnnotate, QStringLiteral("!"));
        QCOMPARE(view->txtAnnotate->toPlainText(), QStringLiteral("Remark under the cursor!"));
    }

    void printWithoutPrinterSaysSo()
    {
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this system has a default printer");
        TripTestDataView *view = kitView(automaticFile);
        ModalDriver driver(5000);
        driver.answerMessageBox(QMessageBox::Ok);
        view->menuEntryPrint->trigger();
        QCOMPARE(driver.messageTexts,
                 QStringList{QStringLiteral("No printer is installed for your system.  Printing request ignored.")});
    }

    void purge_data()
    {
        QTest::addColumn<bool>("fromPc");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("answer"); // to the confirmation; 0: none expected
        QTest::addColumn<bool>("purged");
        // The tag is taken as an index into the kit's directory. Just this row gets both boxes,
        // the question and the report, and loses a file; each of the rows after it stops at a
        // different condition.
        QTest::newRow("kit file at index 3") << false << "3" << int(QMessageBox::Ok) << true;
        QTest::newRow("confirmation cancelled") << false << "3" << int(QMessageBox::Cancel) << false;
        QTest::newRow("PC file window") << true << "1" << 0 << false;
        QTest::newRow("empty tag") << false << "" << 0 << false;
        QTest::newRow("tag not a number") << false << "abc" << 0 << false;
        QTest::newRow("tag with trailing junk") << false << "3x" << 0 << false;
        QTest::newRow("index past the directory") << false << "100" << 0 << false;
        QTest::newRow("negative index") << false << "-1" << 0 << false;
    }

    void purge()
    {
        QFETCH(bool, fromPc);
        QFETCH(QString, tag);
        QFETCH(int, answer);
        QFETCH(bool, purged);
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        // Counted before the command, so the test holds for whatever number of files the simulated
        // kit starts with.
        const int filesBefore = int(kit.device().scenario().testFiles.size());

        TripTestDataView *view = fromPc ? pcView(pcFile(automaticFile, QString()), QStringLiteral("f")) : kitView(automaticFile, tag);
        // pcView() sets its own tag, so the row's tag is set again here for both kinds of window.
        view->Tag = tag;
        // Even when something enabled the entry, a window without a kit index
        // must not reach the kit.
        view->menuEntryPurgeSingleFromTestKit->setEnabled(true);

        // Where no box is expected the driver gets a shorter time, as there is nothing to wait
        // for.
        ModalDriver driver(answer ? 10000 : 1000);
        if (answer)
            driver.answerMessageBox(answer, QStringLiteral("Are you sure"));
        // The second box reports success and comes only after the kit has carried out the purge,
        // so it must be registered after the question.
        if (purged)
            driver.answerMessageBox(QMessageBox::Ok, QStringLiteral("purged"));
        view->menuEntryPurgeSingleFromTestKit->trigger();

        QVERIFY2(driver.allHandled() && !driver.timedOut(), qPrintable(driver.pending()));
        QCOMPARE(driver.messageTexts.size(), (answer ? 1 : 0) + (purged ? 1 : 0));
        QCOMPARE(int(kit.device().scenario().testFiles.size()), filesBefore - (purged ? 1 : 0));
        // Once the kit's copy is gone the index no longer belongs to this file, so the entry must
        // be disabled. In the other rows it keeps the state the test gave it.
        QCOMPARE(view->menuEntryPurgeSingleFromTestKit->isEnabled(), !purged);
        if (!purged) {
            // Long enough for a request sent on the way to reach the kit.
            EventLoopWait::passes();
            // An empty transcript shows that no request went to the kit, which also holds for the
            // row in which the user cancels the question.
            QCOMPARE(kit.device().transcript(), QStringList());
        }
    }

    // The main window's "From File..." with its dialog answered by the test:
    // the file opens in a child window that knows its name for Save.
    void fromFileOpensADocumentWindow()
    {
        KitConnection kit(KitConnection::InMemory);
        MdiParent *main = loadMainWindowAfterFailedRoad(kit);
        QVERIFY(main);
        const QString file = path(QStringLiteral("opened.vtf"));
        QVERIFY(writeBytes(file, pcFile(automaticFile, QStringLiteral("On site (bay 4)")).fileContents()));
        answerFileDialogs(file);

        main->menuEntryOpenFiles->trigger();

        QCOMPARE(dialogsShown, 1);
        QCOMPARE(main->mdiArea()->subWindowList().size(), 1);
        auto *view = qobject_cast<TripTestDataView *>(main->mdiArea()->subWindowList().first()->widget());
        QVERIFY(view);
        // The first file opened takes slot 0, and the window in the area is the very one that the
        // slot holds.
        QCOMPARE(view, MdiParent::existingTestDataView(0));
        QCOMPARE(view->Tag, QStringLiteral("1"));
        QCOMPARE(view->windowTitle(), file);
        QCOMPARE(view->currentFileName(), file);
        QCOMPARE(view->lblBreakerParmsVal[0]->text(), QStringLiteral("S1 one"));
        QCOMPARE(view->txtAnnotate->toPlainText(), QStringLiteral("On site (bay 4)"));
        QVERIFY(!view->menuEntrySave->isEnabled());
        QVERIFY(!view->menuEntryPurgeSingleFromTestKit->isEnabled());
        // While it is active its menus stand in the main window's menu bar.
        QStringList bar;
        for (QAction *a : main->menuBar()->actions())
            bar << a->text();
        QCOMPARE(bar, (QStringList{"File", "Window", "Help"}));

        // Close frees the slot, and the main window's own menus come back.
        view->menuEntryExit->trigger();
        // Waits with QTRY because closing a window may finish only when the event loop runs again.
        QTRY_COMPARE(MdiParent::existingTestDataView(0), nullptr);
        QCOMPARE(main->mdiArea()->subWindowList().size(), 0);
        QCOMPARE(main->menuBar()->actions().first()->menu()->actions().first()->text(), QStringLiteral("Select COM port..."));
        // The free-slot search counts from 1 where the access functions count from 0, so 1 is the
        // first slot, free again.
        QCOMPARE(menuCmdProcessing::findFreeViewSlot(), 1);
    }

    void fromFileFailures_data()
    {
        QTest::addColumn<QByteArray>("contents"); // of the file chosen
        QTest::addColumn<QString>("message");     // empty: none
        const QString malformed = QStringLiteral("The file you selected does not appear to\t\r\ncontain properly "
                                                 "formatted Test File data.\t\r\nThe input operation has been aborted.");
        QTest::newRow("no parenthesis at all") << QByteArray("just some words\r\n") << malformed;
        QTest::newRow("parenthesis never closed") << QByteArray("theTestComments(abc\r\n") << malformed;
        QTest::newRow("letters for a number")
            << QByteArray("theTestFileData(testType(seven))\r\n") << malformed;
        // 256 is one more than a byte can hold. It must be refused and not wrapped round to 0.
        QTest::newRow("byte out of range")
            << QByteArray("theTestFileData(theBreaker(numPoles(256)))\r\n") << malformed;
        // A record has four result blocks, one for each band, so the fifth has no place and the
        // whole file is refused.
        QTest::newRow("fifth result block")
            << QByteArray("theTestFileData(TripTestData() TripTestData() TripTestData() TripTestData() "
                          "TripTestData())\r\n")
            << malformed;
        // Contents in angle brackets are signs for the test function, not file contents: it
        // chooses the folder, makes a pipe or cancels the dialog instead.
        QTest::newRow("a folder, not a file")
            << QByteArray("<folder>")
            << QStringLiteral("An error occurred while attempting to retrieve the file.\t\r\nThe operation has been aborted.");
        // A pipe nobody writes into would hold the open for ever.
        QTest::newRow("a named pipe")
            << QByteArray("<fifo>")
            << QStringLiteral("An error occurred while attempting to retrieve the file.\t\r\nThe operation has been aborted.");
        QTest::newRow("dialog cancelled") << QByteArray("<cancel>") << QString();
    }

    void fromFileFailures()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        KitConnection kit(KitConnection::InMemory);
        MdiParent *main = loadMainWindowAfterFailedRoad(kit);
        QVERIFY(main);
        QString chosen = path(QStringLiteral("chosen.vtf"));
        QProcess lateWriter;
        if (contents == "<folder>") {
            chosen = folder->path();
        } else if (contents == "<fifo>") {
            // A named pipe that is opened for reading normally waits until someone opens it for
            // writing.
            QCOMPARE(mkfifo(qPrintable(chosen), 0600), 0);
            // Should the open wait for a writer, this one comes, late.
            lateWriter.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 3; echo x > '%1'").arg(chosen)});
        } else {
            QVERIFY(writeBytes(chosen, contents));
        }
        answerFileDialogs(contents == "<cancel>" ? std::nullopt : std::optional<QString>(chosen));

        ModalDriver driver(5000);
        if (!message.isEmpty())
            driver.answerMessageBox(QMessageBox::Ok);
        // The writer comes after 3 seconds, so an open that waits for it takes longer than the 2
        // seconds allowed and fails the test. The writer also ends such a wait, which keeps the
        // test program from hanging.
        QElapsedTimer clock;
        clock.start();
        main->menuEntryOpenFiles->trigger();
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
        lateWriter.kill();
        lateWriter.waitForFinished();
        // The next row writes to the same name, and a pipe left there would block that write for
        // want of a reader. For the folder row the call does nothing, as it does not remove
        // directories.
        QFile::remove(chosen);

        QVERIFY(!driver.timedOut());
        QCOMPARE(driver.messageTexts, message.isEmpty() ? QStringList() : QStringList{message});
        // A refused file must not leave an empty document window behind or keep a slot occupied.
        QCOMPARE(main->mdiArea()->subWindowList().size(), 0);
        QCOMPARE(menuCmdProcessing::findFreeViewSlot(), 1);
    }

    void fromFileWithEverySlotTaken()
    {
        KitConnection kit(KitConnection::InMemory);
        MdiParent *main = loadMainWindowAfterFailedRoad(kit);
        QVERIFY(main);
        // Fills the slots directly without showing the windows, as the command goes by the slots
        // and not by what is on screen.
        for (int i = 0; i < MdiParent::kViewSlots; ++i)
            MdiParent::testDataViews(i)->Tag = QStringLiteral("1");
        // The answer is there so that a dialog opened by mistake would be counted and not block
        // the test. The message has to come before the user is asked for a file.
        answerFileDialogs(path(QStringLiteral("never.vtf")));
        ModalDriver driver(5000);
        driver.answerMessageBox(QMessageBox::Ok);
        main->menuEntryOpenFiles->trigger();
        QCOMPARE(driver.messageTexts,
                 QStringList{QStringLiteral("You must close one of the current windows before another can be opened.")});
        QCOMPARE(dialogsShown, 0);
    }

    // A file read after another shows nothing of the earlier one, also where
    // it lacks a key the earlier one had.
    void laterFileShowsNothingOfAnEarlierOne()
    {
        KitConnection kit(KitConnection::InMemory);
        MdiParent *main = loadMainWindowAfterFailedRoad(kit);
        QVERIFY(main);
        const QString first = path(QStringLiteral("first.vtf"));
        const QString second = path(QStringLiteral("second.vtf"));
        QVERIFY(writeBytes(first, pcFile(automaticFile, QStringLiteral("first")).fileContents()));
        // Has comments and a test type and nothing about the breaker or its tests, so each of
        // those fields would show a leftover from the first file.
        QVERIFY(writeBytes(second, "theTestComments(second)\r\ntheTestFileData(testType(1))\r\n"));
        answerFileDialogs(first);
        main->menuEntryOpenFiles->trigger();
        answerFileDialogs(second);
        main->menuEntryOpenFiles->trigger();

        TripTestDataView *view = MdiParent::existingTestDataView(1);
        QVERIFY(view);
        QCOMPARE(view->windowTitle(), second);
        // Field 4 is the number of poles, which was 3 in the first file. The ground-fault row and
        // the comments are the other places where the first file had something to show.
        QCOMPARE(view->lblBreakerParmsVal[4]->text(), QStringLiteral("Unknown"));
        QVERIFY(view->lblTestType[3]->isHidden());
        QCOMPARE(view->txtAnnotate->toPlainText(), QStringLiteral("second"));
    }

    // Only the first activation takes the file name: a kit file saved under
    // a name keeps it when the user goes to another window and back, and
    // Save then writes there without asking.
    void laterActivationsChangeNothing()
    {
        KitConnection kit(KitConnection::InMemory);
        MdiParent *main = loadMainWindowAfterFailedRoad(kit);
        QVERIFY(main);
        const QString opened = path(QStringLiteral("opened.vtf"));
        TripTestDataView *fromKit = MdiParent::testDataViews(0);
        fromKit->displayTestFileFromTestkit(TkStoredTestFileData());
        fromKit->Tag = QStringLiteral("3");
        fromKit->setWindowTitle(QStringLiteral("Feeder 9"));
        // Showing a window in the area activates it, and that is when it takes its file name. Tag
        // and caption must be set by then.
        main->showDocument(fromKit);
        TripTestDataView *fromPc = MdiParent::testDataViews(1);
        fromPc->displayTestFileFromPc(pcFile(automaticFile, QStringLiteral("as read")));
        fromPc->Tag = QStringLiteral("1");
        fromPc->setWindowTitle(opened);
        main->showDocument(fromPc);
        // What the first activation of each took.
        QCOMPARE(fromKit->currentFileName(), QString());
        QCOMPARE(fromPc->currentFileName(), opened);

        const QString named = path(QStringLiteral("named.vtf"));
        answerFileDialogs(named);
        fromKit->menuEntrySaveAs->trigger();
        QCOMPARE(fromKit->currentFileName(), named);
        QVERIFY(!fromKit->menuEntrySave->isEnabled());
        QVERIFY(!fromPc->menuEntrySave->isEnabled());

        // Gathers in one list what an activation might change, so a single comparison covers
        // names, tag, menu entries and the record.
        const auto state = [](const TripTestDataView *v) {
            return QStringList{v->currentFileName(), v->windowTitle(), v->Tag,
                               QString::number(v->menuEntrySave->isEnabled()),
                               QString::number(v->menuEntryPurgeSingleFromTestKit->isEnabled()),
                               v->testFile().serialization(0)};
        };
        const QStringList kitBefore = state(fromKit);
        const QStringList pcBefore = state(fromPc);
        QMdiArea *area = main->mdiArea();
        // The PC window was shown last and is active, so this order makes each step a real change
        // and brings both windows a second activation.
        for (TripTestDataView *next : {fromKit, fromPc, fromKit}) {
            area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(next->parentWidget()));
            QCOMPARE(area->activeSubWindow()->widget(), next);
        }
        QCOMPARE(state(fromKit), kitBefore);
        QCOMPARE(state(fromPc), pcBefore);

        fromKit->txtAnnotate->setPlainText(QStringLiteral("after coming back"));
        fromKit->menuEntrySave->trigger();
        // The count is still that of the Save As above: the name survived the changes of window,
        // and Save did not ask.
        QCOMPARE(dialogsShown, 1);
        PcStoredTestFileData back;
        back.readFile(named);
        QCOMPARE(back.theTestComments(), QStringLiteral("after coming back"));

        // Loaded again into the freed slot, a window takes its name anew.
        fromPc->menuEntryExit->trigger();
        // The slot must be free before the next window is loaded into it, and closing may need a
        // turn of the event loop.
        QTRY_COMPARE(MdiParent::existingTestDataView(1), nullptr);
        const QString other = path(QStringLiteral("other.vtf"));
        TripTestDataView *again = MdiParent::testDataViews(1);
        again->displayTestFileFromPc(pcFile(manualFile, QString()));
        again->Tag = QStringLiteral("1");
        again->setWindowTitle(other);
        main->showDocument(again);
        // A new window in an old slot takes its name on its own first activation; the name of the
        // window that was there before must not stay.
        QCOMPARE(again->currentFileName(), other);
    }

    void windowEntriesArrangeByTheirCode_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("secondMinimised");
        QTest::addColumn<QString>("arrangement");
        // Each entry's text is tied to the arrangement that it must cause, so two swapped codes
        // would fail two rows.
        QTest::newRow("Cascade: code 0") << "Cascade" << false << "cascaded";
        QTest::newRow("Tile Horizontally: code 1") << "Tile Horizontally" << false << "one above the other";
        QTest::newRow("Tile Vertically: code 2") << "Tile Vertically" << false << "side by side";
        QTest::newRow("Arrange Icons: code 3") << "Arrange Icons" << true << "icon at the bottom left";
    }

    void windowEntriesArrangeByTheirCode()
    {
        QFETCH(QString, entry);
        QFETCH(bool, secondMinimised);
        QFETCH(QString, arrangement);
        KitConnection kit(KitConnection::InMemory);
        MdiParent *main = loadMainWindowAfterFailedRoad(kit);
        QVERIFY(main);
        main->resize(1400, 900);
        // Qt's area arranges nothing while it is hidden.
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        const QList<QMdiSubWindow *> windows = showTwoDocuments(main);
        QCOMPARE(windows.size(), 2);
        // The window is minimised before it is moved, so the move below takes the icon away from
        // the corner and the command has to bring it back.
        if (secondMinimised)
            windows[1]->showMinimized();
        // Places no arrangement gives.
        const QList<QPoint> placed = {QPoint(310, 25), QPoint(45, 170)};
        for (int i = 0; i < 2; ++i)
            windows[i]->move(placed[i]);
        const QString before = arrangementOf(main->mdiArea(), placed);
        // Makes sure that the arrangement is not there already, or the command could do nothing
        // and still pass.
        QVERIFY2(before != arrangement, qPrintable(before));

        // The entry is looked up by its text in the second menu of the first document, as a user
        // would find it.
        QAction *chosen = nullptr;
        for (QAction *a : MdiParent::existingTestDataView(0)->menus().at(1)->actions())
            chosen = a->text() == entry ? a : chosen;
        QVERIFY(chosen);
        chosen->trigger();
        QCOMPARE(arrangementOf(main->mdiArea(), placed), arrangement);
    }

    // Document windows have a fixed size; in a smaller main window the area
    // scrolls to every part of one.
    void smallMainWindowScrollsToTheComments()
    {
        KitConnection kit(KitConnection::InMemory);
        MdiParent *main = loadMainWindowAfterFailedRoad(kit);
        QVERIFY(main);
        main->resize(600, 360);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        const QList<QMdiSubWindow *> windows = showTwoDocuments(main);
        QCOMPARE(windows.size(), 2);
        QMdiArea *area = main->mdiArea();
        // A condition for the test to mean anything: the document must be taller than the visible
        // part of the area.
        QVERIFY(area->viewport()->height() < windows[1]->height());
        // The second stands cascaded below and right of the first.
        for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
            // The area works out its scroll ranges after the layout, so the bars are waited for.
            // Moving both to their end shows the lower right corner, where the second window's
            // comments lie.
            QTRY_VERIFY(bar->isVisible() && bar->maximum() > 0);
            bar->setValue(bar->maximum());
        }
        const QPlainTextEdit *comments = MdiParent::existingTestDataView(1)->txtAnnotate;
        // The box's corner is converted to the coordinates of the visible area, so its place
        // includes the window's position and how far the area has scrolled.
        const QRect box(comments->mapTo(area->viewport(), QPoint()), comments->size());
        QVERIFY2(area->viewport()->rect().contains(box),
                 qPrintable(QStringLiteral("comments at %1,%2 %3x%4 in a viewport of %5x%6")
                                .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                                .arg(area->viewport()->width()).arg(area->viewport()->height())));
    }

    void windowMenuArrangesTheDocuments()
    {
        KitConnection kit(KitConnection::InMemory);
        MdiParent *main = loadMainWindowAfterFailedRoad(kit);
        QVERIFY(main);
        main->resize(1400, 900);
        const QList<QMdiSubWindow *> windows = showTwoDocuments(main);
        QCOMPARE(windows.size(), 2);
        MdiParent::existingTestDataView(1)->menuEntryTileVertically->trigger();
        // Tiled side by side, both windows start at the top edge and differ in their left one.
        QCOMPARE(windows[0]->y(), 0);
        QCOMPARE(windows[1]->y(), 0);
        QVERIFY(windows[0]->x() != windows[1]->x());

        // The Window menu lists both documents, the active one checked.
        QMenu *windowMenu = MdiParent::existingTestDataView(1)->menus().at(1);
        // The list of documents is brought up to date when the menu is about to open. Sending the
        // signal by hand does that without showing a menu, which would wait for the user.
        emit windowMenu->aboutToShow();
        QStringList entries;
        for (QAction *a : windowMenu->actions())
            if (!a->isSeparator())
                entries << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
        // The documents follow the four fixed entries in the order they were shown. The second was
        // shown last and is the active one, so it carries the mark.
        QCOMPARE(entries, (QStringList{"Cascade", "Tile Horizontally", "Tile Vertically", "Arrange Icons", "doc 0",
                                       "doc 1 *"}));
    }
};

QTEST_MAIN(TestDocumentWindow)
#include "tst_documentwindow.moc"
