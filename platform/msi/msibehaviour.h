#pragma once

#include <QList>
#include <QString>

namespace platform {

struct MsiScriptedMessage
{
    quint32 type = 0; // message kind (top byte) with its button and icon bits
    QString text;
};

// What msi-behaviour.ini asks of one operation on one product.
struct MsiBehaviourScript
{
    bool hasResult = false;
    long result = 0;   // the call's result after the work (see below)
    int delayMs = 0;   // pause before each execution step
    QList<MsiScriptedMessage> messages;
};

// msi-behaviour.ini in the system root scripts the stand-in for tests:
//
//   [{PRODUCT-CODE}]               applies to every operation on the product
//   result=1603                    0, 1641 or 3010 finish the work and answer
//                                  the code; any other code rolls the work
//                                  back and answers it
//   delay=50                       milliseconds before each execution step
//   message1=error;0x15;1: ID25003 Text
//                                  sent to the external handler when the
//                                  execution starts, in key order: kind
//                                  (fatalexit, error, warning, user, info,
//                                  filesinuse, outofdiskspace, rmfilesinuse),
//                                  button and icon bits, text
//   [{PRODUCT-CODE}.install]       keys for one operation (install, remove,
//                                  repair), over those of the plain section
//
// Lines starting with ';' or '#' are comments; values are taken verbatim.
class MsiBehaviour
{
public:
    static MsiBehaviourScript scriptFor(const QString &productCode, const QString &operation);
};

} // namespace platform
