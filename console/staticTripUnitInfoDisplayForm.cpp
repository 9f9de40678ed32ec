/*
 * Shows the string sets in eight titled lists inside a reusable modal window, filled through
 * signals from the strings service. Each showing runs load, event loop and unload in that order:
 * the load resets the lists, connects the signals and queues the fill, and the unload undoes the
 * connections. A forced refill builds the lists item by item as the strings arrive, while an
 * ordinary fill copies whole sets once the service reports them populated. A completed fill
 * enables OK, and a failed one closes the window after a message.
 */
#include "console/staticTripUnitInfoDisplayForm.h"

#include "link/CommonRoutines.h"
#include "link/testkitStringMgr.h"
#include "link/zentraPrCmdForm.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "windowing/AppMessageBox.h"
#include "windowing/Twips.h"
#include "windowing/disableSysClose.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

using Twips::px;
constexpr int kClientWidthTwips = 7350;
constexpr int kClientHeightTwips = 5820;
// A title sits just above its list and may run on up to the next list of
// its row or the window's edge.
constexpr int kTitleHeightTwips = 255;
// A title's top is its list's top less height and gap: 480 - 255 - 30 = 195 twips for the upper
// row, and 3435 for the lower one, clear of the upper lists, which end at 2880.
constexpr int kTitleGapTwips = 30;
constexpr int kTitleSpacingTwips = 60;

// One row ties a string set to its title message and its list's place. The row's position in the
// table is the list index, which also numbers the widgets.
struct ListLayout
{
    int set;
    int titleId;
    int left, top, width, height; // twips
};

// Indexed by list.
constexpr ListLayout kLists[staticTripUnitInfoDisplayForm::kListCount] = {
    {1, MsgId::kBreakerFamilies, 120, 480, 1335, 2400},
    {2, MsgId::kBreakerTypes, 1800, 480, 1335, 2400},
    {3, MsgId::kStandards, 120, 3720, 1095, 2010},
    {4, MsgId::kInterruptRatings, 1560, 3720, 1095, 2010},
    {5, MsgId::kTripUnitTypes, 5400, 480, 1815, 2400},
    {6, MsgId::kTripUnitFamilies, 3720, 480, 1335, 2400},
    {7, MsgId::kCommTypes, 3360, 3720, 1215, 2010},
    {9, MsgId::kIdmtlTypes, 4920, 3720, 1215, 2010},
};

// Lists share a row only when their tops are exactly equal. List 0 at left 120 has its nearest
// right neighbour at 1800, so its title ends at 1740 and is 1620 wide; list 4 has none, so its
// title ends at 7350 - 60 = 7290.
int titleRightEdge(const ListLayout &list)
{
    int right = kClientWidthTwips;
    for (const ListLayout &other : kLists) {
        if (other.top == list.top && other.left > list.left)
            right = std::min(right, other.left);
    }
    return right - kTitleSpacingTwips;
}

} // namespace

staticTripUnitInfoDisplayForm *staticTripUnitInfoDisplayForm::instance()
{
    // Owned by the window it is shown over; goes with it.
    static QPointer<staticTripUnitInfoDisplayForm> window;
    // The QPointer turns null when the owner deletes the window, so the next call builds a new one
    // instead of returning a dangling pointer.
    if (!window)
        window = new staticTripUnitInfoDisplayForm;
    return window;
}

staticTripUnitInfoDisplayForm::staticTripUnitInfoDisplayForm()
{
    setObjectName(QStringLiteral("staticTripUnitInfoDisplayForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setFixedSize(px(kClientWidthTwips), px(kClientHeightTwips));

    for (int i = 0; i < kListCount; ++i) {
        const ListLayout &l = kLists[i];
        lstStringSet[i] = new QListWidget(this);
        lstStringSet[i]->setObjectName(QStringLiteral("lstStringSet%1").arg(i));
        lstStringSet[i]->setGeometry(px(l.left), px(l.top), px(l.width), px(l.height));
        lblStringSet[i] = new QLabel(this);
        lblStringSet[i]->setObjectName(QStringLiteral("lblStringSet%1").arg(i));
        const int titleRight = titleRightEdge(l);
        lblStringSet[i]->setGeometry(px(l.left), px(l.top - kTitleHeightTwips - kTitleGapTwips),
                                     px(titleRight - l.left), px(kTitleHeightTwips));
    }
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(px(6360), px(4080), px(855), px(855));
    cmdOK->setEnabled(false);
    connect(cmdOK, &QPushButton::clicked, this, &staticTripUnitInfoDisplayForm::cmdOK_Click);
}

int staticTripUnitInfoDisplayForm::stringSetToListIndex(int set)
{
    for (int i = 0; i < kListCount; ++i) {
        if (kLists[i].set == set)
            return i;
    }
    return -1;
}

void staticTripUnitInfoDisplayForm::showModal(QWidget *owner)
{
    // The flags are passed along because setParent(owner) alone would clear them and turn the
    // dialog into a child widget.
    if (parentWidget() != owner)
        setParent(owner, windowFlags());
    Form_Load();
    // Blocks until accept() or reject(), so the unload below runs after either outcome.
    exec();
    Form_Unload();
}

void staticTripUnitInfoDisplayForm::Form_Load()
{
    setStringSetCaptions();
    disableSysClose::removeSystemMenuClose(this);
    // The window is reused: each showing starts with empty lists and OK
    // offered only once the lists are complete.
    for (QListWidget *list : lstStringSet)
        list->clear();
    cmdOK->setEnabled(false);

    myTestkitStringMgr = testkitStringMgr::instance();
    // Kept so that the unload can cut them: the window is reused, and connections left from an
    // earlier showing would add each new item more than once.
    m_bindings = {
        connect(myTestkitStringMgr, &testkitStringMgr::newItemObtained, this,
                &staticTripUnitInfoDisplayForm::myTestkitStringMgr_newItemObtained),
        connect(myTestkitStringMgr, &testkitStringMgr::populated, this,
                &staticTripUnitInfoDisplayForm::myTestkitStringMgr_populated),
        connect(myTestkitStringMgr, &testkitStringMgr::handleFailedToComplete, this,
                &staticTripUnitInfoDisplayForm::myTestkitStringMgr_handleFailedToComplete),
    };
    // Taken before the fill is queued, so it is the handler that was in place before this window
    // asked the strings service for anything.
    savedCmdCompleteHandler = zentraPrCmdForm::instance()->cmdCompleteHandler;
    setCursor(Qt::WaitCursor);
    // The fill starts once the window's own event loop runs, so that its end,
    // however soon it comes, finds the window up to close.
    QTimer::singleShot(0, this, &staticTripUnitInfoDisplayForm::startFill);
}

void staticTripUnitInfoDisplayForm::startFill()
{
    // Null when the window was unloaded before the queued call ran; there is then nothing left to
    // fill.
    if (!myTestkitStringMgr)
        return;
    if (forceRefill)
        myTestkitStringMgr->startFillAlwaysRefill();
    else
        myTestkitStringMgr->startFill();
}

void staticTripUnitInfoDisplayForm::Form_Unload()
{
    // The signals are cut before the pointer is cleared, so a late one cannot reach slots that use
    // it.
    for (const QMetaObject::Connection &c : std::as_const(m_bindings))
        disconnect(c);
    m_bindings.clear();
    myTestkitStringMgr = nullptr;
    zentraPrCmdForm::instance()->cmdCompleteHandler = savedCmdCompleteHandler;
    unsetCursor();
}

void staticTripUnitInfoDisplayForm::setStringSetCaptions()
{
    setWindowTitle(MessageTable::text(MsgId::kVarnelStringDatabase));
    for (int i = 0; i < kListCount; ++i)
        lblStringSet[i]->setText(MessageTable::text(kLists[i].titleId));
    cmdOK->setText(MessageTable::text(MsgId::kOk));
}

// Clearing each list first drops rows that newItemObtained added during the read, which would
// otherwise appear twice. A count of zero or less leaves the list empty.
void staticTripUnitInfoDisplayForm::fillAllStringLists()
{
    for (int set = 1; set <= testkitStringMgr::kSetCount; ++set) {
        const int list = stringSetToListIndex(set);
        if (list < 0)
            continue;
        lstStringSet[list]->clear();
        const int count = myTestkitStringMgr->getNumSubElements(set);
        for (int i = 0; i < count; ++i)
            lstStringSet[list]->addItem(myTestkitStringMgr->getDbString(set, i));
    }
}

void staticTripUnitInfoDisplayForm::cmdOK_Click()
{
    accept();
}

// Appends in order of arrival; items of a set without a list are dropped.
void staticTripUnitInfoDisplayForm::myTestkitStringMgr_newItemObtained(int stringSetType, const QString &theItem)
{
    const int list = stringSetToListIndex(stringSetType);
    if (list >= 0)
        lstStringSet[list]->addItem(theItem);
}

void staticTripUnitInfoDisplayForm::myTestkitStringMgr_populated()
{
    // After a forced refill the lists already hold the items that arrived one by one, so nothing
    // is copied.
    if (!forceRefill)
        fillAllStringLists();
    unsetCursor();
    cmdOK->setEnabled(true);
}

// reject() ends exec(), and showModal then goes on to the unload. Rows already received stay until
// the next load clears them.
void staticTripUnitInfoDisplayForm::myTestkitStringMgr_handleFailedToComplete(int errCode, int additionalErrorInfo)
{
    AppMessageBox::inform(this, CommonRoutines::buildErrorMessage(errCode, additionalErrorInfo));
    reject();
}
