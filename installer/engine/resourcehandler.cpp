#include "resourcehandler.h"

CResourceHandler::CResourceHandler(CUnpacker *unpacker)
    : m_unpacker(unpacker)
{
}

CResourceHandler::~CResourceHandler() = default;
