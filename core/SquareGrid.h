#pragma once

#include <vector>

namespace gsd {

// A square grid of square codes, indexed [row, col]; every square starts at 0.
class SquareGrid {
public:
    explicit SquareGrid(int size = 0) : mSize(size), mSquares(static_cast<std::size_t>(size * size), 0) {}

    int Size() const { return mSize; }
    bool Contains(int row, int col) const { return row >= 0 && col >= 0 && row < mSize && col < mSize; }

    int& operator()(int row, int col) { return mSquares[static_cast<std::size_t>(row * mSize + col)]; }
    int operator()(int row, int col) const { return mSquares[static_cast<std::size_t>(row * mSize + col)]; }

    friend bool operator==(const SquareGrid&, const SquareGrid&) = default;

private:
    int mSize;
    std::vector<int> mSquares;
};

}  // namespace gsd
