#pragma once

#include <QString>

namespace msitest {

// Writes a Windows Installer patch file (.msp) with libmsi that names the
// product codes targets (separated by ";") as its targets; false with
// error set on failure.
bool writePatch(const QString &path, const QString &targets, QString *error);

} // namespace msitest
