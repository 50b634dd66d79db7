#pragma once

#include <QLineEdit>

class QMenu;

// The frameless inner line edit of a CMarlLineEdit. It keeps its height to
// its font and shows the widget set's context menu.
class CLineEditWidget : public QLineEdit
{
public:
    explicit CLineEditWidget(QWidget *parent = nullptr);
    ~CLineEditWidget() override;

    // The widget set's context menu for text fields: the actions of the
    // toolkit's standard menu (without the Unicode control character
    // sub-menu, and with Copy and Cut disabled for a password field) in a
    // CMarlMenu without shortcut texts, run at globalPos. Both menus are
    // destroyed when it closes, even when the field goes away meanwhile.
    static void execContextMenu(QMenu *standardMenu, QWidget *menuParent, const QPoint &globalPos,
                                QLineEdit::EchoMode echoMode);

protected:
    bool event(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    Q_DISABLE_COPY(CLineEditWidget)
    void keepHeightToFont();
};
