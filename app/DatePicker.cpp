#include "DatePicker.h"

#include "export/RegionalSettings.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QStyleOptionComboBox>

namespace {

// The drop-down button keeps a width in pixels whatever the font resolution. The style would
// widen it with the resolution, and even at 96 dpi takes 19 pixels, leaving too little of the
// 88-pixel picker for a whole date.
class PickerStyle final : public QProxyStyle {
public:
    static constexpr int kButtonWidth = 16;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
        if (control != CC_ComboBox || (part != SC_ComboBoxArrow && part != SC_ComboBoxEditField))
            return rect;
        const QRect arrow = QProxyStyle::subControlRect(control, option, SC_ComboBoxArrow, widget);
        const int spare = arrow.width() - kButtonWidth;
        if (part == SC_ComboBoxArrow)
            rect.setLeft(rect.left() + spare);
        else
            rect.setRight(rect.right() + spare);
        return rect;
    }
};

// Whether the format shows the year in two digits ("yy"); quoted text is not a section.
bool twoDigitYear(const QString& format) {
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'\'') {
            quoted = !quoted;
        } else if (!quoted && format[i] == u'y') {
            qsizetype run = 1;
            while (i + run < format.size() && format[i + run] == u'y')
                ++run;
            return run < 4;
        }
    }
    return false;
}

// The widest text a format gives in the picker's font (digits are of one width in the fonts a
// desktop offers, so the largest day, month and year stand for all).
int widestText(const QDateEdit& picker, const QString& format) {
    return picker.fontMetrics().horizontalAdvance(QDate(2088, 12, 28).toString(format));
}

bool isDigit(QChar key) {
    return key >= u'0' && key <= u'9';
}

} // namespace

DatePicker::DatePicker(QDate date, QWidget* parent) : QDateEdit(date, parent) {
    setDisplayFormat(numericShortDateFormat(QLocale::system()));
    // Left to right, the calendar drops down aligned with the field's left edge.
    setLayoutDirection(Qt::LeftToRight);
    setCalendarPopup(true);
    auto* style = new PickerStyle;
    style->setParent(this);
    setStyle(style);
    // A click in the text goes to the line edit, not to this widget, and chooses a section.
    lineEdit()->installEventFilter(this);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        forgetTyping();
    return QDateEdit::eventFilter(watched, event);
}

void DatePicker::openCalendar() {
    // Qt's date edit drops its calendar down only from a press on the button.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QPoint button =
        style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this)
            .center();
    QMouseEvent press(QEvent::MouseButtonPress, button, mapToGlobal(button), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    mousePressEvent(&press);
}

bool DatePicker::event(QEvent* event) {
    // Tab leaves the picker as it leaves any other control; Qt's date edit would step through
    // day, month and year first. The arrow keys still move between them.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            const bool forward =
                key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            forgetTyping();
            QWidget::focusNextPrevChild(forward);
            return true;
        }
    }
    return QDateEdit::event(event);
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // F4 and Alt+Down drop the calendar down, as they drop down a picker or a list on Windows.
    if ((event->key() == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
        (event->key() == Qt::Key_Down && modifiers == Qt::AltModifier)) {
        forgetTyping();
        openCalendar();
        return;
    }
    const QString text = event->text();
    if (text.size() == 1 && !(modifiers & (Qt::ControlModifier | Qt::AltModifier)) &&
        !isReadOnly()) {
        const QChar typed = text.front();
        if (isDigit(typed) || (typed.isPrint() && !typed.isLetterOrNumber())) {
            typeKey(isDigit(typed) ? typed : QChar(u'/'));
            return;
        }
    }
    forgetTyping();
    QDateEdit::keyPressEvent(event);
}

void DatePicker::typeKey(QChar key) {
    if (m_firstSection < 0) {
        m_firstSection = currentSectionIndex();
        m_dateBefore = date();
    }
    m_keys += key;
    if (m_firstSection > 0 && runsPastTheEnd(key)) {
        typeAgainFromTheFirstSection();
        return;
    }
    if (isDigit(key))
        typeDigit(key.digitValue());
    else
        typeSeparator();
}

bool DatePicker::runsPastTheEnd(QChar key) const {
    if (currentSectionIndex() + 1 < sectionCount())
        return false;
    // A separator right after the picker moved on to the last section only confirms the move.
    return m_lastFilled || (!isDigit(key) && !m_typed.isEmpty());
}

void DatePicker::typeAgainFromTheFirstSection() {
    const QString keys = m_keys;
    m_typed.clear();
    m_movedOn = false;
    m_lastFilled = false;
    m_typedDay = 0;
    setDate(m_dateBefore);
    moveToSection(0);
    for (const QChar key : keys)
        if (isDigit(key))
            typeDigit(key.digitValue());
        else
            typeSeparator();
    m_firstSection = 0;
}

void DatePicker::typeDigit(int digit) {
    const int index = currentSectionIndex();
    const Section section = sectionAt(index);
    if (section != DaySection && section != MonthSection && section != YearSection)
        return;
    m_typed += QChar(u'0' + digit);
    m_movedOn = false;
    m_lastFilled = false;
    const int value = m_typed.toInt();
    const bool lastSection = index + 1 >= sectionCount();

    const QDate current = date();
    int year = current.year();
    int month = current.month();
    // The day as typed, else as it was before the typing: a year passed through on the way (2002
    // on the way to 2028) must not leave 29 February cut to the 28th.
    int day = m_typedDay > 0           ? m_typedDay
              : m_dateBefore.isValid() ? m_dateBefore.day()
                                       : current.day();
    bool full = false;
    switch (section) {
    case DaySection:
        full = m_typed.size() >= 2 || value * 10 > 31;
        if (value >= 1 && value <= 31)
            day = m_typedDay = value;
        break;
    case MonthSection:
        full = m_typed.size() >= 2 || value * 10 > 12;
        if (value >= 1 && value <= 12)
            month = value;
        break;
    default: {
        // A two-digit year that is not the last section moves on after two digits; elsewhere a
        // year takes four, and two typed digits fall in the century of the date shown. A year
        // before the picker's first is not taken, rather than be raised to it.
        const bool shortYear = twoDigitYear(displayFormat()) && !lastSection;
        full = m_typed.size() >= (shortYear ? 2 : 4);
        if (m_typed.size() <= 2)
            year = year / 100 * 100 + value;
        else if (m_typed.size() == 4 && value >= minimumDate().year())
            year = value;
        break;
    }
    }
    const QDate typed(year, month, std::min(day, QDate(year, month, 1).daysInMonth()));
    if (typed.isValid())
        setDate(typed);
    if (full) {
        m_typed.clear();
        if (!lastSection) {
            moveToSection(index + 1);
            m_movedOn = true;
            return;
        }
        m_lastFilled = true;
    }
    moveToSection(index);
}

void DatePicker::typeSeparator() {
    // One or more separators after the picker moved on by itself only confirm the move.
    if (m_movedOn)
        return;
    m_typed.clear();
    m_lastFilled = false;
    const int next = currentSectionIndex() + 1;
    if (next < sectionCount()) {
        moveToSection(next);
        m_movedOn = true;
    }
}

void DatePicker::moveToSection(int index) {
    // Qt's date edit follows the cursor's moves to know its current section, and a cursor that
    // happens to be in place already would leave it where it was: the cursor goes away first.
    if (currentSectionIndex() != index) {
        lineEdit()->setCursorPosition(index == 0 ? int(lineEdit()->text().size()) : 0);
        setCurrentSectionIndex(index);
    }
    setSelectedSection(sectionAt(index));
}

void DatePicker::forgetTyping() {
    m_typed.clear();
    m_movedOn = false;
    m_lastFilled = false;
    m_typedDay = 0;
    m_keys.clear();
    m_firstSection = -1;
}

void DatePicker::focusInEvent(QFocusEvent* event) {
    forgetTyping();
    QDateEdit::focusInEvent(event);
}

void DatePicker::mousePressEvent(QMouseEvent* event) {
    forgetTyping();
    QDateEdit::mousePressEvent(event);
}

void DatePicker::resizeEvent(QResizeEvent* event) {
    QDateEdit::resizeEvent(event);
    // A long short date (a month name, many blanks) would be cut off by the field's edge: the
    // numeric day/month/year then takes its place.
    const QString localeFormat = numericShortDateFormat(QLocale::system());
    const QMargins margins = lineEdit()->textMargins();
    // QLineEdit keeps two pixels of its own on either side of the text.
    const int room = lineEdit()->contentsRect().width() - margins.left() - margins.right() - 4;
    const QString format =
        widestText(*this, localeFormat) <= room ||
                widestText(*this, localeFormat) <= widestText(*this, dayMonthYearFormat())
            ? localeFormat
            : dayMonthYearFormat();
    if (displayFormat() != format)
        setDisplayFormat(format);
}
