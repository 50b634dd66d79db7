#include "unpacker.h"

CUnpacker::CUnpacker() = default;
CUnpacker::~CUnpacker() = default;
