/*
 * Shows one stored test file as a fixed form, lets the user edit its comments, and saves, prints
 * or purges it; it also writes the tab-delimited report that precedes a test run. The constructor
 * builds hidden labels and the menus, and one of the two display methods then fills the view's own
 * record and shows the labels that apply. The first activation settles the file name that Save
 * uses, so data and window title have to be set before it. Edits of the comments go straight into
 * the record, and the enabled Save entry tells that there is something to save.
 */
#include "app/TripTestDataView.h"

#include "app/MdiParent.h"
#include "app/menuCmdProcessing.h"
#include "link/CommonRoutines.h"
#include "link/TestFileDirEntry.h"
#include "link/testkitStringMgr.h"
#include "platform/AnsiCodec.h"
#include "platform/ProgramPaths.h"
#include "records/GenPurposeFormatRoutines.h"
#include "records/TkStoredTestFileData.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "testing/performTestForm.h"
#include "windowing/AppMessageBox.h"
#include "windowing/CommonRoutinesPrinter.h"
#include "windowing/LayoutFonts.h"
#include "windowing/Twips.h"

#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTripBandMode = 2;

// The tab separates the two columns of the report; createTabDelimitedReport adds the line end.
QString line(const QString &key, const QString &value)
{
    return key + QLatin1Char('\t') + value;
}

// The callers here use set 1 for the breaker family, 2 for its type, 3 for the standard, 4 for the
// interrupt rating, 5 for the trip unit type, 6 for the trip unit family, 7 for the communication
// type and 9 for the idmtl setting.
QString dbText(int set, int code)
{
    return testkitStringMgr::instance()->getDbString(set, code);
}

// "to n places", empty for the unknown value.
QString places(float value, int n)
{
    return breaker::isUnknownSingle(value) ? QString() : GenPurposeFormatRoutines::roundToPlacesText(value, n);
}

QString plain(float value)
{
    return breaker::isUnknownSingle(value) ? QString() : GenPurposeFormatRoutines::plainNumberText(value);
}

// The sign carries the on/off flag: above 0 is off, 0 and below is on.
QString delayText(float value)
{
    if (breaker::isUnknownSingle(value))
        return QString();
    if (value > 0)
        return GenPurposeFormatRoutines::roundToPlacesText(value, 1) + QStringLiteral(" OFF");
    // The figure is written without its sign, so 0.2 and -0.2 give the same number, the first
    // marked OFF and the second ON.
    return GenPurposeFormatRoutines::roundToPlacesText(std::fabs(value), 1) + QStringLiteral(" ON");
}

// Strips only the space character, not tabs. A text made up of spaces comes back empty, which
// showTestFileData turns into the unknown text for a serial number.
QString withoutLeadingSpaces(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

// The form's layout, in twips of the client area.
constexpr int kClientWidth = 7890;
constexpr int kClientHeight = 10125;
constexpr int kRuleLeft = 600;
constexpr int kRuleRight = 6360;
constexpr int kProtectionSlotsPerColumn = 5;
// A band that was not tested shows its name padded to this many characters.
constexpr int kNotRunPadding = 25;

constexpr int twips(int value)
{
    return Twips::px(value);
}

QFont formFont(double pointSize, bool bold = false, bool italic = false)
{
    return LayoutFonts::font(LayoutFonts::kSansSerif, pointSize, bold, italic);
}

QString unknownText()
{
    return MessageTable::text(MsgId::kUnknown);
}

// Does not test for the unknown value as plain() does, because knownOr has ruled it out before it
// calls a formatter.
QString plainSingle(float value)
{
    return GenPurposeFormatRoutines::plainNumberText(value);
}

// The window's counterpart to places() and plain(): an unknown value shows as the unknown message
// here, while the report leaves it empty. The formatter is called only with a known value.
template <typename Format>
QString knownOr(float value, Format format)
{
    return breaker::isUnknownSingle(value) ? unknownText() : format(value);
}

// One candidate line of the protection section. The value is formatted for every row, and
// showTestFileData then picks the rows whose bit is set in the breaker's mask.
struct ProtectionRow
{
    quint16 bit;
    int captionId;
    QString value;
};

// The protection settings in the order the window lists them, highest mask
// bit first.
QList<ProtectionRow> protectionRows(const breaker &b)
{
    namespace F = GenPurposeFormatRoutines;
    const int mask = b.protectionParamsMask();
    const float In = b.InVal(), Io = b.IoVal(), Ir = b.IrVal();
    return {
        {0x8000, MsgId::kIo, knownOr(Io, [&](float v) { return F::formatIoSetting(v, In); })},
        {0x4000, MsgId::kIr, knownOr(Ir, [&](float v) { return F::formatIrSetting(v, In, Io, mask); })},
        {0x2000, MsgId::kTr,
         knownOr(b.trVal(), [&](float v) { return F::formatTrSetting(v, b.tripUnitType(), b.tripUnitFamily()); })},
        {0x1000, MsgId::kIdmtl, b.idmtlVal() == breaker::unknownCode ? unknownText() : dbText(9, b.idmtlVal())},
        {0x0800, MsgId::kIm, knownOr(b.ImVal(), [&](float v) { return F::formatIrMultiple(v, In, Ir, Io, mask); })},
        {0x0400, MsgId::kIsd, knownOr(b.IsdVal(), [&](float v) { return F::formatIrMultiple(v, In, Ir, Io, mask); })},
        {0x0200, MsgId::kTsd, knownOr(b.tsdVal(), F::formatDelayBand)},
        {0x0100, MsgId::kIi, knownOr(b.IiVal(), [&](float v) { return F::formatInMultiple(v, In); })},
        {0x0080, MsgId::kIg, knownOr(b.IgVal(), [&](float v) { return F::formatInMultiple(v, In); })},
        {0x0040, MsgId::kTg, knownOr(b.tgVal(), F::formatDelayBand)},
    };
}

// The comments box breaks a line at CR LF, at a lone CR and at a lone LF
// alike.
QString lineEndsAsCrLf(const QString &comments)
{
    QString text = comments;
    // CR LF has to be folded to LF before the lone CRs are, or each pair would count as two line
    // ends. A text with one CR LF and one CR thus holds two LFs after this step and two CR LFs
    // after the next.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

} // namespace

TripTestDataView::TripTestDataView(QWidget *parent)
    : QWidget(parent)
{
    // Hidden explicitly, so that showing the parent does not bring up a view that has no data yet;
    // MdiParent::showDocument shows it.
    hide();
    // Without this a child widget would not paint its own window colour, and the palette set below
    // would have no effect on the background.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(128, 255, 255));
    setPalette(background);
    setFixedSize(twips(kClientWidth), twips(kClientHeight));
    // The controls have to exist before Form_Load, which writes the column captions into them.
    buildControls();
    buildMenus();
    Form_Load();
}

void TripTestDataView::Form_Load()
{
    setColumnCaptions();
}

// Takes its geometry in twips. Labels whose content depends on the file are created with shown
// false and appear only when showTestFileData fills them, so unused rows stay invisible.
QLabel *TripTestDataView::addLabel(int left, int top, int width, int height, const QFont &font, bool shown)
{
    auto *label = new QLabel(this);
    label->setGeometry(twips(left), twips(top), twips(width), twips(height));
    label->setFont(font);
    label->setVisible(shown);
    return label;
}

QFrame *TripTestDataView::addLine(int y)
{
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setGeometry(twips(kRuleLeft), twips(y), twips(kRuleRight - kRuleLeft), 1);
    return line;
}

void TripTestDataView::buildControls()
{
    const QFont title = formFont(12, true, true);
    const QFont bold = formFont(8.25, true);
    const QFont plain = formFont(8.25);

    // The distance between the second and the third title is the height collapseProtectionSection
    // takes out, so moving either one changes how far a manual test's lower part moves up.
    const int titleTops[] = {120, 2640, 5520};
    for (int i = 0; i < 3; ++i)
        lblTitle[i] = addLabel(1320, titleTops[i], i == 0 ? 3855 : 4575, 375, title, false);
    Line6 = addLine(480);
    Line5 = addLine(600);
    for (int i = 0; i < 6; ++i) {
        const int top = 840 + 240 * i;
        lblBreakerParms[i] = addLabel(240, top, 1575, 255, bold, false);
        lblBreakerParmsVal[i] = addLabel(2040, top, i == 0 ? 1695 : 1575, 255, plain, false);
        lblTripUnitParms[i] = addLabel(3960, top, 1575, 255, bold, false);
        lblTripUnitParmsVal[i] = addLabel(5880, top, 1935, 255, plain, false);
    }
    Line2 = addLine(3000);
    Line1 = addLine(3120);
    for (int i = 0; i < 10; ++i) {
        // Slots 0 to 4 fill the left column and 5 to 9 the right one: slot 7 goes to the right
        // with a top of 3360 + 240 * 2 = 3840.
        const bool right = i >= kProtectionSlotsPerColumn;
        const int top = 3360 + 240 * (i % kProtectionSlotsPerColumn);
        lblProtectionParms[i] = addLabel(right ? 4080 : 240, top, 615, 255, bold, false);
        lblProtectionParmVal[i] = addLabel(right ? 5160 : 960, top, 2415, 255, plain, false);
    }
    Line4 = addLine(5880);
    Line3 = addLine(6000);
    lblInjectionCurrentColumn = addLabel(1560, 6120, 855, 375, bold, true);
    lblTdMinColumn = addLabel(2760, 6240, 735, 255, bold, true);
    lblTdMaxColumn = addLabel(3720, 6240, 735, 255, bold, true);
    lblTripTimeColumn = addLabel(4800, 6120, 615, 375, bold, true);
    lblStatusColumn = addLabel(5880, 6240, 1935, 255, bold, true);
    for (QLabel *twoLines : {lblInjectionCurrentColumn, lblTripTimeColumn})
        twoLines->setWordWrap(true);
    for (int r = 0; r < TkStoredTestFileData::bandCount; ++r) {
        const int top = 6600 + 360 * r;
        // Wide enough to hold the message for a band that was not run, so it reaches under the
        // data columns. The data labels are created after it and therefore lie on top.
        lblTestType[r] = addLabel(120, top, 6735, 255, bold, false);
        lblInjectionCurrentData[r] = addLabel(1560, top, 1095, 255, plain, false);
        lblTdMinData[r] = addLabel(2760, top, 855, 255, plain, false);
        lblTdMaxData[r] = addLabel(3720, top, 975, 255, plain, false);
        lblTripTimeData[r] = addLabel(4800, top, 975, 255, plain, false);
        lblStatusData[r] = addLabel(5760, top, 2055, 375, plain, false);
    }
    lblAnnotate = addLabel(1320, 8280, 1815, 375, title, true);
    txtAnnotate = new AnsiPlainTextEdit(this);
    txtAnnotate->setObjectName(QStringLiteral("txtAnnotate"));
    txtAnnotate->setGeometry(twips(480), twips(8640), twips(6495), twips(1215));
    txtAnnotate->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtAnnotate->setFont(plain);
    connect(txtAnnotate, &QPlainTextEdit::textChanged, this, &TripTestDataView::txtAnnotate_Change);
}

void TripTestDataView::buildMenus()
{
    QMenu *file = new QMenu(QStringLiteral("File"), this);
    menuEntrySelectComPort = file->addAction(QStringLiteral("Select COM Port..."));
    QMenu *open = file->addMenu(QStringLiteral("Open"));
    menuEntryOpenTestkitConnection = open->addAction(QStringLiteral("From Varnel..."));
    menuEntryOpenFiles = open->addAction(QStringLiteral("From File..."));
    menuEntryRefreshTestkitStrings = file->addAction(QStringLiteral("Refresh Varnel Strings"));
    menuEntrySave = file->addAction(QStringLiteral("Save"));
    menuEntrySaveAs = file->addAction(QStringLiteral("Save As..."));
    menuEntryPrint = file->addAction(QStringLiteral("Print"));
    menuEntryPurgeSingleFromTestKit = file->addAction(QStringLiteral("Purge From Varnel"));
    menuEntryExit = file->addAction(QStringLiteral("Close"));

    m_windowMenu = new QMenu(QStringLiteral("Window"), this);
    menuEntryCascade = m_windowMenu->addAction(QStringLiteral("Cascade"));
    menuEntryTileHorizontally = m_windowMenu->addAction(QStringLiteral("Tile Horizontally"));
    menuEntryTileVertically = m_windowMenu->addAction(QStringLiteral("Tile Vertically"));
    menuEntryArrangeIcons = m_windowMenu->addAction(QStringLiteral("Arrange Icons"));
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TripTestDataView::fillWindowMenu);

    QMenu *help = new QMenu(QStringLiteral("Help"), this);
    menuEntryAbout = help->addAction(QStringLiteral("About..."));
    // While this document is active, MdiParent shows these menus in its bar in this order. They
    // are children of the view and are deleted with it.
    m_menus = {file, m_windowMenu, help};

    // The shared entries run what the main window's entries run.
    connect(menuEntrySelectComPort, &QAction::triggered, this, [] {
        // Goes through the main window's entry, which makes that window the owner of the dialog;
        // without a loaded main window nothing happens.
        if (MdiParent *main = MdiParent::loaded())
            main->menuEntrySelectComPort->trigger();
    });
    connect(menuEntryOpenTestkitConnection, &QAction::triggered, this, [] { menuCmdProcessing::openTestFileFromTestkit(); });
    connect(menuEntryRefreshTestkitStrings, &QAction::triggered, this, [] { menuCmdProcessing::refreshTestkitStrings(); });
    connect(menuEntryAbout, &QAction::triggered, this, [] { menuCmdProcessing::showAboutBox(); });
    connect(menuEntryOpenFiles, &QAction::triggered, this, [] { menuCmdProcessing::openTestFileFromPc(); });
    connect(menuEntrySave, &QAction::triggered, this, &TripTestDataView::menuEntrySave_Click);
    connect(menuEntrySaveAs, &QAction::triggered, this, &TripTestDataView::menuEntrySaveAs_Click);
    connect(menuEntryPrint, &QAction::triggered, this, &TripTestDataView::menuEntryPrint_Click);
    connect(menuEntryPurgeSingleFromTestKit, &QAction::triggered, this,
            &TripTestDataView::menuEntryPurgeSingleFromTestKit_Click);
    connect(menuEntryExit, &QAction::triggered, this, &TripTestDataView::menuEntryExit_Click);
    connect(menuEntryCascade, &QAction::triggered, this, [this] { arrange(MdiParent::ArrangeCascade); });
    connect(menuEntryTileHorizontally, &QAction::triggered, this, [this] { arrange(MdiParent::ArrangeTileHorizontally); });
    connect(menuEntryTileVertically, &QAction::triggered, this, [this] { arrange(MdiParent::ArrangeTileVertically); });
    connect(menuEntryArrangeIcons, &QAction::triggered, this, [this] { arrange(MdiParent::ArrangeIcons); });
}

void TripTestDataView::setColumnCaptions()
{
    lblAnnotate->setText(MessageTable::text(MsgId::kComments));
    lblInjectionCurrentColumn->setText(MessageTable::text(MsgId::kInjectionCurrent));
    lblTdMinColumn->setText(MessageTable::text(MsgId::kTdMin));
    lblTdMaxColumn->setText(MessageTable::text(MsgId::kTdMax));
    lblTripTimeColumn->setText(MessageTable::text(MsgId::kTripTime));
    lblStatusColumn->setText(MessageTable::text(MsgId::kStatus));
    // A caption that wraps takes the height its lines need at its width.
    for (QLabel *twoLines : {lblInjectionCurrentColumn, lblTripTimeColumn})
        twoLines->resize(twoLines->width(), std::max(twoLines->height(), twoLines->heightForWidth(twoLines->width())));
}

void TripTestDataView::displayTestFileFromPc(const PcStoredTestFileData &thePcStoredData)
{
    myTestFile.clone(thePcStoredData);
    // The box would read the comments back with every line end as CR LF:
    // only the user's edits reach the record, so a file saved untouched is
    // saved as it was read.
    if (txtAnnotate->textWithCrLf() != lineEndsAsCrLf(myTestFile.theTestComments())) {
        // Filling the box fires txtAnnotate_Change, which would otherwise write the box's version
        // of the text back into the record. The flag falls back by itself at the end of this
        // block.
        const QScopedValueRollback filling(m_fillingComments, true);
        txtAnnotate->setPlainText(myTestFile.theTestComments());
    }
    showTestFileData(myTestFile.theTestFileData());
    m_isFromPc = true;
    menuEntryPurgeSingleFromTestKit->setEnabled(false);
    // Has to come after the box is filled, because the change signal enables Save; a file just
    // read has nothing to save.
    menuEntrySave->setEnabled(false);
}

void TripTestDataView::displayTestFileFromTestkit(const TkStoredTestFileData &theData)
{
    myTestFile.theTestFileData().clone(theData);
    myTestFile.setTheTestComments(QString());
    showTestFileData(myTestFile.theTestFileData());
    m_isFromPc = false;
    menuEntryPurgeSingleFromTestKit->setEnabled(true);
    // Data fresh from the kit has no file on the PC yet, so Save is offered before any edit and
    // leads to Save As.
    menuEntrySave->setEnabled(true);
}

// Fills the form from top to bottom; fill() both sets a label's text and makes it visible. It
// expects a newly built view: labels shown by an earlier call are not hidden again, and a second
// manual file would collapse the form once more.
void TripTestDataView::showTestFileData(const TkStoredTestFileData &data)
{
    const breaker &b = data.theBreaker();
    const auto fill = [](QLabel *label, const QString &text) {
        label->setText(text);
        label->show();
    };
    const auto row = [&fill](QLabel *caption, QLabel *value, int captionId, const QString &text) {
        fill(caption, MessageTable::text(captionId));
        fill(value, text);
    };

    fill(lblTitle[0], MessageTable::text(MsgId::kCircuitBreakerParameters));

    // Six entries here and six in the trip unit list below, to match the label arrays that the
    // loop walks with one index.
    const struct { int captionId; QString value; } breakerRows[] = {
        {MsgId::kBreakerFamily, dbText(1, b.breakerFamily())},
        {MsgId::kBreakerType, dbText(2, b.breakerType())},
        {MsgId::kInterruptRating, dbText(4, b.rating())},
        {MsgId::kStandard, dbText(3, b.standard())},
        {MsgId::kNumberPoles, b.numPoles() == breaker::unknownCode ? unknownText() : QString::number(b.numPoles())},
        {MsgId::kInVal, knownOr(b.InVal(), GenPurposeFormatRoutines::formatAmps)},
    };
    const QString serial = withoutLeadingSpaces(b.serialNum());
    const struct { int captionId; QString value; } tripUnitRows[] = {
        {MsgId::kTripUnitFamily, dbText(6, b.tripUnitFamily())},
        {MsgId::kTripUnitType, dbText(5, b.tripUnitType())},
        {MsgId::kSerialNumber, serial.isEmpty() ? unknownText() : serial},
        {MsgId::kHardwareVersion, knownOr(b.hwVersion(), plainSingle)},
        {MsgId::kFirmwareVersion, knownOr(b.fwVersion(), plainSingle)},
        {MsgId::kCommType, dbText(7, b.commType())},
    };
    for (int i = 0; i < 6; ++i) {
        row(lblBreakerParms[i], lblBreakerParmsVal[i], breakerRows[i].captionId, breakerRows[i].value);
        row(lblTripUnitParms[i], lblTripUnitParmsVal[i], tripUnitRows[i].captionId, tripUnitRows[i].value);
    }

    const bool automatic = data.testType() != 0;
    // For a manual test the second title, which stands where the protection section would begin,
    // takes the results heading, and the third title stays hidden.
    int resultsTitle = 2;
    if (automatic) {
        fill(lblTitle[1], MessageTable::text(MsgId::kProtectionParameters));
        // Counts only the settings present, so the rows close up: a mask of 0x8800 puts the 0x8000
        // row in slot 0 and the 0x0800 row in slot 1. protectionRows returns ten rows for ten
        // label pairs, so the slot cannot pass 9.
        int slot = 0;
        for (const ProtectionRow &p : protectionRows(b)) {
            if (quint16(b.protectionParamsMask()) & p.bit) {
                row(lblProtectionParms[slot], lblProtectionParmVal[slot], p.captionId, p.value);
                ++slot;
            }
        }
    } else {
        collapseProtectionSection();
        resultsTitle = 1;
    }
    fill(lblTitle[resultsTitle], MessageTable::text(automatic ? MsgId::kAutomaticTripCurveTestResults
                                                              : MsgId::kManualTripCurveTestResults));

    // In the order of the band positions, which count from 1; the report's prefixes follow the
    // same order.
    const int bandCaptions[] = {MsgId::kLongTime, MsgId::kShortTime, MsgId::kInstantaneous, MsgId::kGroundFault};
    // Advances only for a band that is shown, so a skipped band leaves no empty row.
    int r = 0;
    for (int position = 1; position <= TkStoredTestFileData::bandCount; ++position) {
        const quint16 bit = quint16(TkStoredTestFileData::bandMaskBit(position));
        const QString caption = MessageTable::text(bandCaptions[position - 1]);
        if (quint16(data.tripTestsMask()) & bit) {
            const TripTestConfig &cfg = data.tripTestCfgSet(position);
            const TripTestData &res = data.tripTestDataSet(position);
            fill(lblTestType[r], caption);
            fill(lblInjectionCurrentData[r], GenPurposeFormatRoutines::formatWholeAmps(cfg.Irms()));
            fill(lblTdMinData[r], GenPurposeFormatRoutines::formatSeconds(cfg.tdMin()));
            fill(lblTdMaxData[r], GenPurposeFormatRoutines::formatSeconds(cfg.tdMax()));
            fill(lblTripTimeData[r], GenPurposeFormatRoutines::formatSeconds(res.tdActual()));
            fill(lblStatusData[r], GenPurposeFormatRoutines::formatTestStatus(res.errorCode(), res.status()));
            ++r;
        } else if (automatic && (quint16(data.validTripTestsMask()) & bit)) {
            // A band in the valid mask but not in the tested one gets a single text across the
            // row. leftJustified pads a short name and does not cut a longer one. Manual files
            // show no such rows, and a band in neither mask is skipped.
            fill(lblTestType[r], caption.leftJustified(kNotRunPadding, QLatin1Char(' '))
                                     + MessageTable::text(MsgId::kTestNotRunUser));
            ++r;
        }
    }
}

// A manual test file has no protection section: everything below it moves up
// into its place and the window gets shorter by as much.
void TripTestDataView::collapseProtectionSection()
{
    // Pixels are turned back into twips here. With titles at 2640 and 5520, d is 2880: the column
    // captions at 6240 move to 3360, and the window's height falls from 10125 to 7245.
    const int titleTop1 = lblTitle[1]->y() * Twips::kPerPixel;
    const int titleTop2 = lblTitle[2]->y() * Twips::kPerPixel;
    const int d = titleTop2 - titleTop1;
    const QList<QFrame *> rules{Line1, Line2, Line3, Line4, Line5, Line6};
    // The rules stay where they are: Line2 and Line1 now underline the results heading in the
    // second title, while Line4 and Line3, at 5880 and 6000, end up behind the comments box, which
    // moves from 8640 to 5760. The menus are children as well, but they are windows with positions
    // of their own.
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || rules.contains(static_cast<QFrame *>(w)))
            continue;
        // Strictly below: the hidden third title itself does not move.
        if (w->y() * Twips::kPerPixel > titleTop2)
            w->move(w->x(), w->y() - twips(d));
    }
    setFixedHeight(height() - twips(d));
}

// Reached from event() and from MdiParent when the frame is activated, but it acts only the first
// time. The opener must have set the window title by then, since it supplies the path of a PC
// file. Acting again later would clear the name that Save As gave to a kit file.
void TripTestDataView::Form_Activate()
{
    if (m_activated)
        return;
    m_activated = true;
    m_currentFileName = m_isFromPc ? windowTitle() : QString();
}

bool TripTestDataView::event(QEvent *e)
{
    // An activation while the view is still hidden does not count, because its title and origin
    // may not be set yet.
    if (e->type() == QEvent::WindowActivate && isVisible())
        Form_Activate();
    return QWidget::event(e);
}

void TripTestDataView::txtAnnotate_Change()
{
    if (!m_fillingComments)
        myTestFile.setTheTestComments(txtAnnotate->textWithCrLf());
    menuEntrySave->setEnabled(true);
}

// The enabled Save entry marks comments not yet saved.
void TripTestDataView::menuEntrySave_Click()
{
    // A kit file has no path until Save As gives it one.
    if (m_currentFileName.isEmpty()) {
        menuEntrySaveAs_Click();
        return;
    }
    // After a failed write Save stays enabled, so the unsaved state remains visible and the user
    // can try again.
    if (saveTo(m_currentFileName))
        menuEntrySave->setEnabled(false);
}

void TripTestDataView::menuEntrySaveAs_Click()
{
    const std::optional<QString> chosen = CommonDialog1.showSave(this);
    // Neither a cancelled dialog nor a failed write touches the current name, the title or the
    // Save entry.
    if (!chosen || !saveTo(*chosen))
        return;
    menuEntrySave->setEnabled(false);
    m_currentFileName = *chosen;
    // The frame follows through the windowTitleChanged connection made in MdiParent::showDocument.
    setWindowTitle(*chosen);
}

// The old file is replaced only by a complete new one: a write that fails
// half way leaves it as it was.
bool TripTestDataView::saveTo(const QString &path)
{
    if (myTestFile.writeFile(path))
        return true;
    AppMessageBox::inform(this, MessageTable::text(MsgId::kErrorOccurredWhileAttemptingSave) + QLatin1Char(' ')
                                    + MessageTable::text(MsgId::kColon) + QLatin1Char(' ') + path);
    return false;
}

// Records the form into a picture and replays it on the printer. Returns false when painting
// cannot begin, when it does not end properly, or when the print system did not take the job.
bool TripTestDataView::printForm(QPrinter &printer)
{
    // Painted straight onto a printer, a widget goes as one screen-resolution
    // bitmap; recorded first, its texts and lines reach the page at the
    // printer's own resolution.
    QPicture form;
    QPainter recorder(&form);
    // The comments box draws its cursor while it has the focus; the page is
    // the form, not where the user was typing. A box that cannot be edited
    // draws none (a cursor of no width still reaches paper as a hairline).
    const Qt::TextInteractionFlags interaction = txtAnnotate->textInteractionFlags();
    txtAnnotate->setTextInteractionFlags(Qt::NoTextInteraction);
    render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    txtAnnotate->setTextInteractionFlags(interaction);
    // The recording is complete only after end(), so this has to come before the picture is
    // measured and replayed.
    recorder.end();

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The picture is replayed at its own resolution's size on the page; the
    // form is measured at 96 pixels to the inch (1440 twips, 15 per pixel).
    const double scale = form.logicalDpiX() / (1440.0 / Twips::kPerPixel);
    // 1440 / 15 gives 96, so a picture recorded at 96 dots per inch is replayed at scale 1 and one
    // recorded at 120 at 1.25, which gives the form the same size on paper in both cases.
    painter.scale(scale, scale);
    painter.drawPicture(0, 0, form);
    // end() finishes the page and closes the job, so only then can the print system be asked about
    // it; if end() fails, the question is not put.
    return painter.end() && CommonRoutines::printSystemTookJob(printer);
}

void TripTestDataView::menuEntryPrint_Click()
{
    // isPrinterInstalled looks at the default printer, which is also where the job goes without a
    // dialog. A system that has printers but no default one therefore counts as having none.
    if (!CommonRoutines::isPrinterInstalled()) {
        AppMessageBox::inform(this, MessageTable::text(MsgId::kNoPrinterInstalledSystemPrinting));
        return;
    }
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    if (!printForm(printer))
        AppMessageBox::inform(this, MessageTable::text(MsgId::kErrorOccurredWhileAttemptingPrint));
}

// The index comes from Tag, which only an opener of a kit test file sets to
// a directory index: a PC file's window or a tag that is not such an index
// purges nothing (reading it as a number would give a real kit file).
void TripTestDataView::menuEntryPurgeSingleFromTestKit_Click()
{
    bool isNumber = false;
    // toInt returns 0 for text that is not a number, and 0 is a valid directory index, so only the
    // flag tells the two apart.
    const int index = Tag.toInt(&isNumber);
    if (m_isFromPc || !isNumber || index < 0 || index >= kTestFileDirectorySize)
        return;
    // Disabled after a success, so that the same index is not purged twice from this window; after
    // a failure the entry stays available.
    if (menuCmdProcessing::purgeTestFileFromTestkit(index))
        menuEntryPurgeSingleFromTestKit->setEnabled(false);
}

void TripTestDataView::menuEntryExit_Click()
{
    // Closing the frame deletes it along with this view. A view without a frame uses deleteLater,
    // because this code runs inside a signal of an action that the view owns.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        deleteLater();
}

void TripTestDataView::arrange(int how)
{
    if (MdiParent *main = MdiParent::loaded())
        main->arrange(how);
}

// Below its own entries the Window menu lists the open document windows,
// the active one checked; choosing one activates it.
void TripTestDataView::fillWindowMenu()
{
    // Runs each time the menu is about to open. Deleting an action also takes it out of the menu,
    // so the previous window list and its separator go while the four fixed entries stay.
    qDeleteAll(m_windowListEntries);
    m_windowListEntries.clear();
    MdiParent *main = MdiParent::loaded();
    if (!main)
        return;
    const QList<QMdiSubWindow *> windows = main->mdiArea()->subWindowList();
    if (windows.isEmpty())
        return;
    m_windowListEntries << m_windowMenu->addSeparator();
    for (QMdiSubWindow *w : windows) {
        QAction *entry = m_windowMenu->addAction(w->windowTitle());
        entry->setCheckable(true);
        entry->setChecked(w == main->mdiArea()->activeSubWindow());
        QMdiArea *area = main->mdiArea();
        // With w as the context object the connection ends when that document window is deleted,
        // so the entry cannot activate a window that is gone.
        connect(entry, &QAction::triggered, w, [area, w] { area->setActiveSubWindow(w); });
        m_windowListEntries << entry;
    }
}

// Gives the same lines in the same order for every file: 24 for the test and the breaker, then
// five for each band. A value that is unknown or was not recorded keeps its key and has an empty
// second column, so the position of a line does not depend on the data.
QStringList TripTestDataView::tabDelimitedReportLines(const TkStoredTestFileData &theData)
{
    const breaker &b = theData.theBreaker();
    // Maps the unknown code to -1, which no quint8 can be, so the caller only has to test for a
    // negative result.
    const auto code = [](quint8 value) { return value == breaker::unknownCode ? -1 : int(value); };
    QStringList lines;
    lines << line(QStringLiteral("VRNL_file"), theData.nameAtTestkit())
          << line(QStringLiteral("Test_Type"), theData.testType() != 0 ? QStringLiteral("AUTOMATIC") : QStringLiteral("MANUAL"))
          << line(MessageTable::text(MsgId::kBreakerFamily), dbText(1, b.breakerFamily()))
          << line(MessageTable::text(MsgId::kBreakerType), dbText(2, b.breakerType()))
          << line(MessageTable::text(MsgId::kInterruptRating), dbText(4, b.rating()))
          << line(MessageTable::text(MsgId::kStandard), dbText(3, b.standard()))
          << line(MessageTable::text(MsgId::kNumberPoles), b.numPoles() == breaker::unknownCode ? QString() : QString::number(b.numPoles()))
          << line(MessageTable::text(MsgId::kTripUnitFamily), dbText(6, b.tripUnitFamily()))
          << line(MessageTable::text(MsgId::kTripUnitType), dbText(5, b.tripUnitType()))
          << line(MessageTable::text(MsgId::kSerialNumber), withoutLeadingSpaces(b.serialNum()))
          << line(MessageTable::text(MsgId::kHardwareVersion), places(b.hwVersion(), 3))
          << line(MessageTable::text(MsgId::kFirmwareVersion), places(b.fwVersion(), 3))
          << line(MessageTable::text(MsgId::kCommType), dbText(7, b.commType()))
          << line(QStringLiteral("InVal"), plain(b.InVal()))
          << line(QStringLiteral("IoVal"), plain(b.IoVal()))
          << line(QStringLiteral("IrVal"), places(b.IrVal(), 2))
          << line(QStringLiteral("TrVal"), plain(b.trVal()))
          << line(QStringLiteral("idmtlVal"), code(b.idmtlVal()) < 0 ? QString() : dbText(9, b.idmtlVal()))
          << line(QStringLiteral("ImVal"), plain(b.ImVal()))
          << line(QStringLiteral("IsdVal"), plain(b.IsdVal()))
          << line(QStringLiteral("tsdVal"), delayText(b.tsdVal()))
          << line(QStringLiteral("IiVal"), places(b.IiVal(), 1))
          << line(QStringLiteral("IgVal"), places(b.IgVal(), 2))
          << line(QStringLiteral("TgVal"), delayText(b.tgVal()));

    const bool automatic = theData.testType() != 0;
    const char *prefixes[TkStoredTestFileData::bandCount] = {"Long", "Short", "Inst", "GF"};
    for (int position = 1; position <= TkStoredTestFileData::bandCount; ++position) {
        const QString prefix = QLatin1String(prefixes[position - 1]);
        // A band that was not recorded still writes its five keys with empty values. The minimum
        // and maximum times need an automatic test as well, whereas the window shows them for both
        // kinds.
        const bool recorded = quint16(theData.tripTestsMask()) & quint16(TkStoredTestFileData::bandMaskBit(position));
        const TripTestConfig &c = theData.tripTestCfgSet(position);
        const TripTestData &d = theData.tripTestDataSet(position);
        const auto key = [&prefix](const char *what) { return prefix + QLatin1String(" Test ") + QLatin1String(what); };
        lines << line(key("Current"), recorded ? GenPurposeFormatRoutines::roundToPlacesText(c.Irms(), 2) : QString())
              << line(key("Min Time"), recorded && automatic ? GenPurposeFormatRoutines::roundToPlacesText(c.tdMin(), 2) : QString())
              << line(key("Max Time"), recorded && automatic ? GenPurposeFormatRoutines::roundToPlacesText(c.tdMax(), 2) : QString())
              << line(key("Actual Time"), recorded ? places(d.tdActual(), 2) : QString())
              << line(key("Status"), recorded ? GenPurposeFormatRoutines::formatTestStatus(d.errorCode(), d.status()) : QString());
    }
    return lines;
}

// Writes the report first and opens the test window only if that succeeded. The path is fixed, so
// each report replaces the one before.
void TripTestDataView::createTabDelimitedReport(TkStoredTestFileData &theData)
{
    QFile report(ProgramPaths::filePath(QStringLiteral("TabFile.txt")));
    QByteArray text;
    // The line ends are added by hand because the file is opened without the Text flag; with it,
    // Windows would turn each CR LF into CR CR LF.
    for (const QString &l : tabDelimitedReportLines(theData))
        text += AnsiCodec::fromUnicode(l) + "\r\n";

    // The whole report is on disk before the test window opens: nothing of it
    // waits in a buffer while the acquisition runs.
    if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate) || report.write(text) != text.size()
        || !report.flush()) {
        AppMessageBox::inform(nullptr, MessageTable::text(MsgId::kErrorOccurredWhileAttemptingSave) + QLatin1Char(' ') + MessageTable::text(MsgId::kColon)
                                           + QLatin1Char(' ') + report.fileName() + QStringLiteral("\r\n")
                                           + report.errorString());
        // Leaves without opening the test window; the QFile closes itself when it goes out of
        // scope.
        return;
    }

    performTestForm *testWindow = performTestForm::instance();
    // The window gets a pointer to the caller's object, not a copy, so theData has to live at
    // least until showModal returns.
    testWindow->setTestedBreakerInfo(&theData);
    testWindow->setTestMode(kTripBandMode);
    testWindow->showModal(nullptr);
    report.close();
}
