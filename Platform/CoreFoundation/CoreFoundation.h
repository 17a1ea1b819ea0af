#pragma once
// Core Foundation, as far as the system uses it: the base, strings, booleans
// and numbers, arrays, data, dictionaries, property lists, URLs, bundles and
// run loops.

#include <Platform/CoreFoundation/CFArray.h>
#include <Platform/CoreFoundation/CFBase.h>
#include <Platform/CoreFoundation/CFBundle.h>
#include <Platform/CoreFoundation/CFData.h>
#include <Platform/CoreFoundation/CFDictionary.h>
#include <Platform/CoreFoundation/CFFileDescriptor.h>
#include <Platform/CoreFoundation/CFNumber.h>
#include <Platform/CoreFoundation/CFPropertyList.h>
#include <Platform/CoreFoundation/CFRunLoop.h>
#include <Platform/CoreFoundation/CFString.h>
#include <Platform/CoreFoundation/CFURL.h>
