#include "webupdatecore.h"

CWebUpdateCore::CWebUpdateCore() = default;
CWebUpdateCore::~CWebUpdateCore() = default;

bool CWebUpdateCore::IsInitialized() const
{
    return false;
}

void CWebUpdateCore::Cancel()
{
}

void CWebUpdateCore::Stop(unsigned long msecs)
{
    Q_UNUSED(msecs)
}
