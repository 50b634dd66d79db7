#pragma once

#include <QScrollArea>

class QVBoxLayout;

// A column of a page's texts in the room the page gives it. Where the texts
// need no more room than that, it looks and acts as the plain column it
// holds; where they need more, it scrolls, by the mouse and, once Tab has
// brought the keyboard to it (its focus frame then shows it), by the arrow
// keys, Page Up, Page Down, Home and End. A screen reader reads every text
// of the column, those scrolled out of sight too.
class CScrollingColumn : public QScrollArea
{
    Q_OBJECT
public:
    explicit CScrollingColumn(QWidget *parent = nullptr);
    ~CScrollingColumn() override;

    // The layout of the column's contents, for the page to fill.
    QVBoxLayout *column() const { return m_column; }
    // Whether the texts need more room than the column shows.
    bool scrolls() const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Q_DISABLE_COPY(CScrollingColumn)
    void updateKeyboardStop();

    QVBoxLayout *m_column = nullptr;
};
