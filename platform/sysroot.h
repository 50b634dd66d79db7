#pragma once

#include <QString>

// The system root is the folder under which the stand-in services keep the
// state that Windows keeps in its registry, its folders and its services:
// $INSTALLER_SYSROOT, else ~/.local/share/installer-sysroot. It is created
// with its fixed layout and a default system.ini on first use.
namespace platform {

// The root folder, without a trailing '/'. Creates the layout when missing.
QString systemRoot();

// A path below the root; relativePath uses '/'.
QString systemRootPath(const QString &relativePath);

// Points every stand-in at another root (tests use a temporary folder).
// An empty path goes back to the environment's choice.
void setSystemRoot(const QString &path);

// Bumped whenever the root changes, so that stand-ins drop cached state.
quint64 systemRootGeneration();

} // namespace platform
