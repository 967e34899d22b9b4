// Texts of the UI text table's access-key suffixes area, one per menu letter
// A, B, C, D, E, F, H, K, L, M, N, O, P, R, S, T, U, V, W, X: empty in
// English, the letter after an ampersand in parentheses in Chinese.
#include "app/core/CMultilingual.h"

namespace {
// clang-format off
const CMultilingual::TextRow kRows[] = {
    {1, "", "(&A)"},
    {2, "", "(&B)"},
    {3, "", "(&C)"},
    {4, "", "(&D)"},
    {5, "", "(&E)"},
    {6, "", "(&F)"},
    {7, "", "(&H)"},
    {8, "", "(&K)"},
    {9, "", "(&L)"},
    {10, "", "(&M)"},
    {11, "", "(&N)"},
    {12, "", "(&O)"},
    {13, "", "(&P)"},
    {14, "", "(&R)"},
    {15, "", "(&S)"},
    {16, "", "(&T)"},
    {17, "", "(&U)"},
    {18, "", "(&V)"},
    {19, "", "(&W)"},
    {20, "", "(&X)"},
};
// clang-format on
} // namespace

std::span<const CMultilingual::TextRow> AccessKeyTextRows() { return kRows; }
