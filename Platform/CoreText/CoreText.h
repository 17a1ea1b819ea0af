#pragma once
// Core Text, as far as the system uses it.

#include <Platform/CoreText/CTFont.h>
#include <Platform/CoreText/CTFontManager.h>
