#pragma once
// A page document that holds only a title and a work-area pointer, and
// counts how often its elements were asked to take their default texts.
#include "app/core/CCorvaneApp.h"

#include <utility>

struct FakePageDocument : CPageDocumentLink {
    FakePageDocument(QString title, CWorkArea* area) : m_title(std::move(title)), m_area(area) {}
    QString GetTitle() const override { return m_title; }
    CWorkArea* GetWorkArea() override { return m_area; }
    void ApplyElementDefaults() override { ++m_nDefaultsApplied; }
    QString m_title;
    CWorkArea* m_area;
    int m_nDefaultsApplied = 0;
};
