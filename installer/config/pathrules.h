#pragma once

#include <QString>

// Rules for names from the configuration, the payload or the web that
// become part of a file-system path or a registry key.

// A product, upgrade or component code in its registry form:
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with hexadecimal digits.
bool IsGuidText(const QString &text);

// One path component: not empty, not "." or "..", no separator of either
// kind, no drive colon, no control character.
bool IsSinglePathComponent(const QString &name);

// A relative path ('/' or '\' separators) that stays inside its base: no
// absolute path, no drive, no ".." component. An empty path is inside.
bool IsRelativeInside(const QString &path);

// The folder with one '/' at its end; an empty folder stays empty (it is
// unknown, not the root).
QString WithTrailingSlash(const QString &folder);
