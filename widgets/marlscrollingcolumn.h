#pragma once

#include "widgets/marlscrollingtext.h"

#include <QScrollArea>

class QVBoxLayout;

// A column of texts in the room its parent gives it. Where the texts need
// no more room than that, it looks and acts as the plain column it holds;
// where they need more, it scrolls as every long text of the widget set
// (CMarlScrollingText), and Tab stops at it only then. A screen reader reads
// every text of the column, those scrolled out of sight too; the column is
// named by what heads it (its accessible name, for its owner to set).
class CMarlScrollingColumn : public CMarlScrollingText<QScrollArea>
{
    Q_OBJECT
public:
    explicit CMarlScrollingColumn(QWidget *parent = nullptr);
    ~CMarlScrollingColumn() override;

    // The layout of the column's contents, for the owner to fill.
    QVBoxLayout *column() const { return m_column; }

private:
    Q_DISABLE_COPY(CMarlScrollingColumn)
    void updateKeyboardStop();

    QVBoxLayout *m_column = nullptr;
};
