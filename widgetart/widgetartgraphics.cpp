#include "widgetartgraphics.h"

// The pictures are registered by the resource collection's own static
// initialiser when the library is loaded, and unregistered when it is
// unloaded: they are present exactly while the library is, whether or not
// anybody asks for the plug-in object.

CWidgetartGraphics::CWidgetartGraphics() = default;

CWidgetartGraphics::~CWidgetartGraphics() = default;
