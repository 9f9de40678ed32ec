/*
 * Walks a window's widget tree and lists texts that need more room than their control gives them
 * and children that stick out of their parent. problems() starts a Walk, whose control() measures
 * a widget's own text and then goes down to its children, each of which is checked for its place
 * before control() takes it in turn. The measurements use the current fonts, style and geometry,
 * so the window must be laid out before the call. savePicture() is independent of the walk.
 */
#include "support/ReadableLayout.h"

#include "windowing/RowTabBar.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTextDocument>

namespace ReadableLayout {

namespace {

QString sizeText(const QSize &s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// Keeps a report on one line: line breaks become slashes, and a text of 41 or more characters is
// cut to its first 37 plus three dots, 40 in all.
QString shortText(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QString());
    text.replace(QLatin1Char('\n'), QStringLiteral(" / "));
    return text.size() > 40 ? text.left(37) + QStringLiteral("...") : text;
}

QString textOf(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title();
    return {};
}

// The control's name, or its kind and text where it has no name.
QString nameOf(const QWidget *w)
{
    // Names starting with "qt_" are ones Qt gives its internal widgets and would not help to find
    // the control.
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
        return w->objectName();
    const QString text = textOf(w);
    const QString kind = QString::fromLatin1(w->metaObject()->className());
    return text.isEmpty() ? kind : kind + QStringLiteral(" \"") + shortText(text) + QLatin1Char('"');
}

// Blanks and tabs at the end of a line show nothing and take no room.
QString visibleText(const QString &text)
{
    // The lookahead leaves the line break itself in place: "ab  \ncd " becomes "ab\ncd". Blanks at
    // the start of a line stay, because they do take room.
    static const QRegularExpression trailing(QStringLiteral("[ \\t]+(?=\\r|\\n|$)"));
    return QString(text).remove(trailing);
}

// One pass over one window. control() and children() call each other down the tree, and findings
// gather in problems in the order of the visit. The state text only labels the reports, so that
// the same window can be told apart in different conditions.
class Walk
{
public:
    Walk(QWidget *window, const QString &state, const QSet<QString> &movedAway)
        : m_window(window), m_state(state), m_movedAway(movedAway)
    {
    }

    QStringList problems;

    // The window itself enters here too, so its own text is measured, but it has no parent to be
    // checked against.
    void control(QWidget *w)
    {
        text(w);
        if (descendsInto(w))
            children(w);
    }

private:
    void report(const QWidget *w, const QString &what, const QSize &needs, const QSize &has)
    {
        problems << QStringLiteral("%1 [%2] %3%4: needs %5 px, has %6")
                        .arg(nameOf(m_window), m_state, nameOf(w), what, sizeText(needs), sizeText(has));
    }

    // Too little room in either direction is a problem. A need of 0 switches that direction off,
    // which callers use to check only the height or only the width.
    void compare(const QWidget *w, const QString &what, const QSize &needs, const QSize &has)
    {
        if (needs.width() > has.width() || needs.height() > has.height())
            report(w, what, needs, has);
    }

    void children(QWidget *parent)
    {
        const QRect room = parent->rect();
        // Direct children only, since the recursion reaches the deeper ones, and a child's
        // geometry is relative to its own parent.
        for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // isHidden() is true only for widgets hidden explicitly, so a window not yet shown can
            // be checked as well. Pages of a stack that are not current are hidden this way and
            // are skipped; they need a call of their own once they are current.
            if (child->isWindow() || child->isHidden())
                continue;
            // A widget moved away on purpose is excused from this check only; its text and its
            // children are still examined below.
            if (!m_movedAway.contains(child->objectName()) && !room.contains(child->geometry())) {
                const QRect g = child->geometry();
                // How far the parent would have to reach to hold the child.
                const QRect reach = room.united(g);
                // In a parent of 100x50, a child at 90,10 of size 20x10 gives a reach of 110x50,
                // so the report says it needs 110x50 and has 100x50.
                problems << QStringLiteral("%1 [%2] %3 lies outside %4: at %5,%6 size %7; needs %8 px, has %9")
                                .arg(nameOf(m_window), m_state, nameOf(child), nameOf(parent))
                                .arg(g.x())
                                .arg(g.y())
                                .arg(sizeText(g.size()), sizeText(reach.size()), sizeText(room.size()));
            }
            control(child);
        }
    }

    // Scrolling views may rightly hold contents beyond their visible part, and edit fields, spin
    // boxes and the like arrange their inner widgets themselves. Going into them would report
    // problems that no user sees.
    bool descendsInto(QWidget *w) const
    {
        if (qobject_cast<QScrollArea *>(w))
            return false; // its page is walked through scrolledPage()
        return !qobject_cast<QAbstractScrollArea *>(w) && !qobject_cast<QTabBar *>(w) && !qobject_cast<RowTabBar *>(w)
               && !qobject_cast<QLineEdit *>(w) && !qobject_cast<QAbstractSpinBox *>(w)
               && !qobject_cast<QComboBox *>(w) && !qobject_cast<QMenuBar *>(w);
    }

    // Chooses the measurement by the kind of control; kinds not named here have no text check.
    // Edit fields, spin boxes and combo boxes are held to their minimum height only, as the width
    // of 0 shows.
    void text(QWidget *w)
    {
        if (auto *l = qobject_cast<QLabel *>(w))
            label(l);
        else if (auto *b = qobject_cast<QPushButton *>(w))
            pushButton(b);
        else if (auto *c = qobject_cast<QCheckBox *>(w))
            checkOrRadio(c, QStyle::SE_CheckBoxContents);
        else if (auto *r = qobject_cast<QRadioButton *>(w))
            checkOrRadio(r, QStyle::SE_RadioButtonContents);
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            groupTitle(g);
        else if (auto *t = qobject_cast<QTabBar *>(w))
            tabs(t);
        else if (auto *t = qobject_cast<RowTabBar *>(w))
            rowTabs(t);
        else if (auto *v = qobject_cast<QAbstractItemView *>(w))
            headings(v);
        else if (auto *s = qobject_cast<QScrollArea *>(w))
            scrolledPage(s);
        else if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w))
            compare(w, QString(), QSize(0, w->minimumSizeHint().height()), w->size());
    }

    void label(QLabel *l)
    {
        // An empty label needs no room, and one with a picture shows that instead of text.
        if (l->text().isEmpty() || !l->pixmap().isNull())
            return;
        QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        const QFontMetrics fm = l->fontMetrics();
        int indent = l->indent();
        // A negative indent tells QLabel to choose: half the width of an "x" if the label has a
        // frame, otherwise none. With an "x" of 7 px, a framed label loses 3 px.
        if (indent < 0)
            indent = l->frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
        room.setWidth(room.width() - std::max(0, indent));
        // AutoText is settled with the same test QLabel uses, so the text is measured in the form
        // in which it is drawn.
        const bool rich = l->textFormat() == Qt::RichText
                          || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
        QSize needs;
        if (rich) {
            QTextDocument document;
            document.setDefaultFont(l->font());
            // The document's default margin would otherwise be added to the size on all sides and
            // make fitting labels look too small.
            document.setDocumentMargin(0);
            document.setHtml(l->text());
            // With wrapping, the width is fixed and too much text shows up as height. Without it,
            // the document keeps its natural width, which can then exceed the room.
            if (l->wordWrap())
                document.setTextWidth(room.width());
            needs = document.size().toSize();
        } else {
            const int flags = Qt::TextExpandTabs | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
            // Wrapped text is laid out in the width there is: 250 px of text in a 100 px room
            // takes at least three lines, and the height reveals the lack. A single word wider
            // than the room still shows as too wide. Unwrapped text gets practically unlimited
            // width, so its full length is returned.
            needs = fm.boundingRect(QRect(0, 0, l->wordWrap() ? room.width() : QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), flags,
                                    visibleText(l->text()))
                        .size();
        }
        compare(l, QString(), needs, room.size());
    }

    void pushButton(QPushButton *b)
    {
        if (b->text().isEmpty())
            return;
        // QPushButton's own initStyleOption() is protected, so the option is filled in by hand.
        // The features matter because a style may set aside room for the frame of a default
        // button, which shrinks the contents.
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        option.icon = b->icon();
        option.iconSize = b->iconSize();
        option.features = QStyleOptionButton::None;
        if (b->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (b->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (b->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
        // TextShowMnemonic leaves the "&" of a shortcut out of the width, so "&OK" is measured as
        // "OK".
        QSize needs = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
        // The icon shares the contents rectangle with the text: a 40 px text with a 16 px icon
        // needs 40 + 16 + 4 = 60 px. The height needed stays that of the text.
        if (!b->icon().isNull())
            needs.rwidth() += b->iconSize().width() + 4;
        compare(b, QString(), needs, room.size());
    }

    // The caller passes the sub-element that suits the button's kind; the style then returns the
    // area left for the text beside the indicator.
    void checkOrRadio(QAbstractButton *b, QStyle::SubElement contents)
    {
        if (b->text().isEmpty())
            return;
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        const QRect room = b->style()->subElementRect(contents, &option, b);
        compare(b, QString(), b->fontMetrics().size(Qt::TextShowMnemonic, b->text()), room.size());
    }

    void groupTitle(QGroupBox *g)
    {
        if (g->title().isEmpty())
            return;
        QStyleOptionGroupBox option;
        option.initFrom(g);
        option.text = g->title();
        option.lineWidth = 1;
        // The alignment shifts the title sideways, and so decides how far its right edge reaches.
        option.textAlignment = g->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isFlat())
            option.features |= QStyleOptionFrame::Flat;
        // The rectangle is relative to the box, and QRect::right() is the last pixel inside it. A
        // title at x 9 that is 60 px wide ends at 68 and so needs a box of 69 px.
        const QRect title = g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
        // The title is laid out at its own width: it is cut where the box ends.
        compare(g, QStringLiteral(" (title)"), QSize(title.right() + 1, title.bottom() + 1), g->size());
    }

    void tabs(QTabBar *t)
    {
        const QFontMetrics fm = t->fontMetrics();
        for (int i = 0; i < t->count(); ++i) {
            if (!t->isTabVisible(i))
                continue;
            const QString what = QStringLiteral(" tab %1 \"%2\"").arg(i).arg(t->tabText(i));
            const QRect tab = t->tabRect(i);
            // Two separate faults are possible: the tab as a whole may run past the end of the
            // bar, or the tab may be too narrow for its text. Both can be reported for the same
            // tab.
            if (!t->rect().contains(tab))
                compare(t, what + QStringLiteral(" (in view)"), t->rect().united(tab).size(), t->size());
            // The style's horizontal tab padding is part of the tab's rectangle, so it is added to
            // the text before the two are compared.
            const QSize needs = fm.size(Qt::TextShowMnemonic, t->tabText(i))
                                + QSize(t->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, t), 0);
            compare(t, what, needs, tab.size());
        }
    }

    void rowTabs(RowTabBar *t)
    {
        const QFontMetrics fm = t->fontMetrics();
        for (int i = 0; i < t->count(); ++i) {
            const QString what = QStringLiteral(" tab %1 \"%2\"").arg(i).arg(t->tabText(i));
            const QRect tab = t->tabRect(i);
            if (!t->rect().contains(tab))
                compare(t, what + QStringLiteral(" (in view)"), t->rect().united(tab).size(), t->size());
            // This bar gives the rectangle of the text itself, so no padding is added as it is for
            // a QTabBar.
            compare(t, what, fm.size(Qt::TextShowMnemonic, t->tabText(i)), t->tabTextRect(i).size());
        }
    }

    // Each heading whole in its section, and the sections within the view:
    // a view wider than its list scrolls sideways even while it is empty.
    void headings(QAbstractItemView *v)
    {
        auto *header = v->findChild<QHeaderView *>(QString(), Qt::FindDirectChildrenOnly);
        // Views without a visible horizontal header have no headings to cut, and without a model
        // there are no texts to ask for.
        if (!header || header->isHidden() || header->orientation() != Qt::Horizontal || !v->model())
            return;
        const QFontMetrics fm = header->fontMetrics();
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            const QString heading = v->model()->headerData(i, Qt::Horizontal).toString();
            if (heading.isEmpty())
                continue;
            // The margin lies on both sides of the heading: a section of 80 px with a margin of 4
            // leaves 72 px for the text.
            compare(v, QStringLiteral(" heading \"%1\"").arg(heading), fm.size(0, heading),
                    QSize(header->sectionSize(i) - 2 * margin, header->height() - 2 * margin));
        }
        // Compares widths only: columns of 320 px in a 300 px viewport are reported. The viewport
        // is already narrower if a vertical scroll bar is showing.
        if (v->horizontalScrollBar()->isVisible() || header->length() > v->viewport()->width())
            compare(v, QStringLiteral(" (its columns)"), QSize(header->length(), 0), v->viewport()->size());
    }

    void scrolledPage(QScrollArea *s)
    {
        // The page goes straight to control(), so it is not compared with the viewport and may be
        // larger, since it can be scrolled. What lies on the page must still fit the page.
        if (QWidget *page = s->widget())
            control(page);
    }

    QWidget *m_window;
    QString m_state;
    QSet<QString> m_movedAway;
};

} // namespace

QStringList problems(QWidget *window, const QString &state, const QSet<QString> &movedAwayOnPurpose)
{
    Walk walk(window, state, movedAwayOnPurpose);
    walk.control(window);
    return walk.problems;
}

QString savePicture(QWidget *window, const QString &folder, const QString &name)
{
    // mkpath() also succeeds if the folder exists already. An empty result means that the folder
    // could not be made or the picture not saved.
    if (!QDir().mkpath(folder))
        return {};
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    // grab() renders the widget itself rather than copying the screen, so windows lying over it do
    // not show. A picture of the same name is replaced.
    return window->grab().save(path) ? path : QString();
}

} // namespace ReadableLayout
