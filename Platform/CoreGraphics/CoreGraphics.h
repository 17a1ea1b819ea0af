#pragma once
// Core Graphics, as far as the system uses it.

#include <Platform/CoreGraphics/CGAffineTransform.h>
#include <Platform/CoreGraphics/CGColorSpace.h>
#include <Platform/CoreGraphics/CGContext.h>
#include <Platform/CoreGraphics/CGEventSource.h>
#include <Platform/CoreGraphics/CGFont.h>
#include <Platform/CoreGraphics/CGGeometry.h>
#include <Platform/CoreGraphics/CGImage.h>
