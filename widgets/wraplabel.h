#pragma once

#include <QLabel>

// The text label inside every wrap button (CMarlAbstractWrapButton). It shows
// the button's text, wrapped and with links, and passes mouse clicks on plain
// text on to the button so that a click on the text toggles it. A click that
// activates a link stays with the label.
class CWrapLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CWrapLabel(QWidget *parent = nullptr);
    ~CWrapLabel() override;

signals:
    // Declared for owners that want to react to clicks beside the text;
    // nothing emits it.
    void backgroundClicked();

public slots:
    // Marks the mouse event being handled as one that activated a link.
    void onLinkClicked(const QString &link);

protected:
    bool event(QEvent *event) override;

private:
    Q_DISABLE_COPY(CWrapLabel)
    bool m_linkClicked = false;
};
