// A date-only input in the system's short date format, with a drop-down month calendar.
#pragma once

#include <QDateEdit>

class DatePicker final : public QDateEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatePicker)

public:
    // The format is the system's short date format when the picker is built, when it writes the
    // date in numbers alone and fits the picker; otherwise day/month/four-digit year.
    DatePicker(QDate date, QWidget* parent);

    // Drops the month calendar down, as a click on the button does.
    void openCalendar();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Typing, section by section in the order of the display format: digits fill the current
    // day, month or year, and the picker moves on once the section can take no more (two digits,
    // or one that no second digit could follow, as 4 for a day; four for a year, or two for a
    // two-digit year that is not the last section). A separator after the picker has moved on by
    // itself is taken as confirming that move, so "01/01/2024" and "01012024" give the same date;
    // a separator after fewer digits moves on.
    //
    // Typing that began in a later section (after a click on the month or the year, or Shift+Tab
    // into the picker) and runs past the last one is a whole date, not a year typed twice: it is
    // typed again from the first section, over the date the picker had when the typing began.
    // Typing that stays within the sections from where it began (four digits into the year, a
    // month and a year) changes those sections alone.
    void typeKey(QChar key);
    void typeDigit(int digit);
    void typeSeparator();
    // Whether key, typed now, would run past the last section.
    bool runsPastTheEnd(QChar key) const;
    void typeAgainFromTheFirstSection();
    void moveToSection(int index);
    void forgetTyping();

    // Digits typed into the current section since it was entered.
    QString m_typed;
    // The current section was entered by typing and nothing has been typed into it yet.
    bool m_movedOn = false;
    // The last section has just been filled by typing.
    bool m_lastFilled = false;
    // The day as typed, so that a month typed after it is not left with a day a shorter month
    // cut; 0 when no day was typed.
    int m_typedDay = 0;
    // Every key typed since the typing began ('/' for any separator), the section it began in
    // (-1 when no typing is going on) and the date shown then.
    QString m_keys;
    int m_firstSection = -1;
    QDate m_dateBefore;
};
