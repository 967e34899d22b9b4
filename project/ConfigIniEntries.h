#pragma once
// The project section of "Config.ini" as entries, for a writer that adds
// entries of its own (the network section) and replaces the file once.
#include "project/CIniConfigFile.h"

#include <QList>

class CProjectConfig;
class CProjectManager;

QList<CIniConfigFile::Entry> ConfigIniEntries(const CProjectConfig& config, const CProjectManager& project);
