#pragma once
// What the script takes from the open project: its number VPs and VP arrays
// (byte addresses, in the project's list order) and its page numbers in
// project order.
#include <QList>

#include <cstdint>

class CProjectManager;

struct ScriptProjectData {
    QList<uint32_t> n16;
    QList<uint32_t> n32;
    QList<uint32_t> n64;
    QList<uint32_t> arrays;
    QList<int> pages;
};

ScriptProjectData ScriptProjectDataOf(const CProjectManager& project);
