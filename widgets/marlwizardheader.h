#pragma once

#include <QWidget>

class CMarlTextLabel;
class QSpacerItem;
class QVBoxLayout;

// A header block for wizard pages: a primary and a secondary line of text
// above each other, at 16 and 12 points by default, always of normal weight.
class CMarlWizardHeader : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString primaryLabel READ primaryLabel WRITE setPrimaryLabel)
    Q_PROPERTY(QString secondaryLabel READ secondaryLabel WRITE setSecondaryLabel)
    Q_PROPERTY(int primaryLabelSize READ primaryLabelSize WRITE setPrimaryLabelSize)
    Q_PROPERTY(int secondaryLabelSize READ secondaryLabelSize WRITE setSecondaryLabelSize)
public:
    explicit CMarlWizardHeader(QWidget *parent = nullptr);
    ~CMarlWizardHeader() override;

    QString primaryLabel() const;
    void setPrimaryLabel(const QString &text);
    QString secondaryLabel() const;
    void setSecondaryLabel(const QString &text);

    // Point sizes of the two lines' fonts.
    int primaryLabelSize() const;
    void setPrimaryLabelSize(int size);
    int secondaryLabelSize() const;
    void setSecondaryLabelSize(int size);

private:
    Q_DISABLE_COPY(CMarlWizardHeader)

    // Gives the label's font the point size and normal weight.
    void setLabelSize(bool primary, int size);

    QVBoxLayout *m_layout = nullptr;
    CMarlTextLabel *m_primaryLabel = nullptr;
    CMarlTextLabel *m_secondaryLabel = nullptr;
    QSpacerItem *m_spacer = nullptr;
};
