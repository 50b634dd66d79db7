#pragma once

#include "widgets/marldialog.h"

#include <QMap>

class QAbstractButton;
class QHBoxLayout;
class QLabel;

// The installer's modal message: a frameless dialog with the dialog title
// bar, a header line, the message text and a row of standard buttons chosen
// by a QMessageBox::StandardButton mask. exec() returns the value of the
// standard button that closed it, 0 when it was rejected (the title bar's
// close button, Escape, or reject() from outside).
class CInstallerMessageDialog : public CMarlDialog
{
    Q_OBJECT
public:
    // iconKind is the kind the caller asks for (3 critical, 4 information);
    // the dialog shows no picture for it.
    CInstallerMessageDialog(int iconKind, const QString &header, const QString &text, int buttons,
                            QWidget *parent = nullptr);
    ~CInstallerMessageDialog() override;

    // Plain text unless set otherwise; only texts the installer writes
    // itself may be rich.
    void setTextFormat(Qt::TextFormat format);

    QString header() const;
    QString text() const;
    int iconKind() const { return m_iconKind; }
    int standardButtons() const { return m_standardButtons; }
    // The button made for a standard-button value, null when there is none.
    QAbstractButton *button(int standardButton) const;
    // The buttons in the order of the row.
    QList<QAbstractButton *> buttons() const;

private:
    Q_DISABLE_COPY(CInstallerMessageDialog)

    void addButton(int standardButton);

    int m_iconKind = 0;
    int m_standardButtons = 0;
    QLabel *m_header = nullptr;
    QLabel *m_text = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    QMap<int, QAbstractButton *> m_buttons;
    QList<QAbstractButton *> m_rowOrder;
};
