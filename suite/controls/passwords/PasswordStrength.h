#pragma once
// The quality of a password from 0 to 99: counts of character classes, repeats, runs of one
// class and alphabet, digit and keyboard-symbol sequences, weighed into a score from 0 to 500.
#include <string>

struct TPasswordAnalysis {
    int CharCount = 0;
    int UpperCount = 0;
    int LowerCount = 0;
    int NumberCount = 0;
    int SymbolCount = 0;
    int MiddleCount = 0;
    int Requirements = 0;
    int LettersOnly = 0;
    int NumbersOnly = 0;
    int UniqueCount = 0;
    int RepeatCount = 0;
    double RepeatIncrement = 0;
    int ConsecUpper = 0;
    int ConsecLower = 0;
    int ConsecNumber = 0;
    int SeqLetters = 0;
    int SeqNumbers = 0;
    int SeqSymbols = 0;
};

TPasswordAnalysis AnalysePassword(const std::wstring& Pwd);
// The score (0 to 500) that RatePasswordAnalysis turns into the quality.
int PasswordScore(const TPasswordAnalysis& Analysis);
int RatePasswordAnalysis(const TPasswordAnalysis& Analysis);
int PasswordQuality(const std::wstring& Pwd);
