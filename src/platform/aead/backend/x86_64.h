#pragma once
// x86-64: Poly1305's block loop in assembly (poly1305_x86_64.cpp).
#define TAVAN_POLY1305_X86_64 1
