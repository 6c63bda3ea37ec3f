/*
 * Copies the text, remembering separately whether one was given at all.
 */
#include "core/Exception.h"

Exception::Exception(const char* text)
    : typeName("Unknown Exception"), message(text ? text : ""), hasMessage(text != nullptr) {}
