#pragma once

#include "widgets/marlwidgetprivate_p.h"

#include <QString>

class CLineEditWidget;
class CMarlLineEdit;
class CMarlSecondaryButton;
class QHBoxLayout;
class QLabel;

class CMarlLineEditPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlLineEditPrivate(CMarlLineEdit *edit);
    // Builds the children once the public object holds this part, so that
    // the events their creation sends find it.
    void init();

    void retranslate();
    void applyMargins();
    bool guideTextVisible() const;

    QHBoxLayout *layout = nullptr;
    CLineEditWidget *lineEdit = nullptr;
    QLabel *searchIcon = nullptr;
    CMarlSecondaryButton *iconButton = nullptr;
    bool iconAutoHide = false;
    QString guideText;
    bool filterLook = false;
    bool showGuideTextOnce = false;
    bool guideTextUsed = false;     // the user has typed or composed text
    int verticalMargin = 4;
    int horizontalMargin = 7;
    bool preEdit = false;           // an input method is composing text
};
