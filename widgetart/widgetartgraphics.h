#pragma once

#include <QObject>

// The plug-in object of the widget graphics plug-in. Loading the library
// registers its pictures under ":/Resources/"; the object itself does
// nothing and implements no plug-in interface, so a cast to any interface
// fails. The toolkit's plug-in entry keeps one instance in a guarded pointer
// and creates a new one when its owner has deleted it.
class CWidgetartGraphics : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.corvane.marl.widgetart")

public:
    CWidgetartGraphics();
    ~CWidgetartGraphics() override;

private:
    Q_DISABLE_COPY(CWidgetartGraphics)
};
