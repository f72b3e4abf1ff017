// Writing syntax files: the inverse of TParse::LoadSyntax, in the 40-byte record layout.
#pragma once

#include <string>
#include <vector>

#include "syntax/parse.h"

// Encodes rules (Next is ignored) into the bytes of a syntax file. False, with the index of the
// offending rule in *badRule, when a rule cannot be expressed: emExtra in more than one mask, or
// Flags bits above 0x1F.
bool EncodeSyntax(const std::vector<TTokenRule>& rules, std::string& out,
                  size_t* badRule = nullptr);
