#include "project/CProjectManager.h"

CProjectManager::CProjectManager()
{
    m_addressTable.SetProject(this);
    m_config.SetProject(this);
    Reset();
}

CProjectManager::~CProjectManager() = default;

void CProjectManager::Reset()
{
    {
        std::lock_guard<std::mutex> lock(m_pathLock);
        m_strProjectDir.clear();
    }
    m_strProjectName.clear();
    m_strWorkFolderName.clear();
    m_strLocation.clear();
    m_addressTable.RemoveAll();
    m_bLoaded = 0;
    m_config.SetDefaults();
    m_nIconSizeLimitDisable = 0;
    m_nIconConvertEnable = 0;
}
