#pragma once

#include <QSplitter>

#include <memory>

class CMarlSplitterPrivate;

// The widget set's splitter: a settable style role, and handles over which a
// wider grip fades in while the mouse is on them (see CMarlSplitterHandle).
class CMarlSplitter : public QSplitter
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ styleRole WRITE setStyleRole)
public:
    explicit CMarlSplitter(Qt::Orientation orientation, QWidget *parent = nullptr);
    ~CMarlSplitter() override;

    QString styleRole() const;
    // Stores the role; nothing is repolished.
    void setStyleRole(const QString &role);

protected:
    QSplitterHandle *createHandle() override;

private:
    Q_DISABLE_COPY(CMarlSplitter)
    std::unique_ptr<CMarlSplitterPrivate> d;
};
