// The files the running program ships with, found from its own location (platform/data_path.h):
// beside it in a build folder, under its installation prefix once installed.
#pragma once

#include <QString>

// The place of the shipped file or folder name, such as "Ramulix.hlp" or "syntaxes".
QString ProgramDataPath(const QString& name);
