#pragma once
// ImageIO, as far as the system uses it.

#include <Platform/ImageIO/CGImageSource.h>
