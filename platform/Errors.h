// Error types of the game. Every failure that the game reports by raising
// (a file that cannot be opened, a stream read past its end, an index outside
// a table's bounds, a malformed number in a data file) is one of these, so a
// caller can catch the whole family with EGameError.
#pragma once

#include <stdexcept>
#include <string>

namespace q {

struct EGameError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An index outside the declared bounds of a table, or an arithmetic overflow.
struct ERangeError : EGameError {
  using EGameError::EGameError;
};
// A file that does not exist or cannot be read.
struct EFOpenError : EGameError {
  using EGameError::EGameError;
};
// A file that cannot be created or written.
struct EFCreateError : EGameError {
  using EGameError::EGameError;
};
// A read past the end of a stream.
struct EReadError : EGameError {
  using EGameError::EGameError;
};
// A malformed number in a text file.
struct EConvertError : EGameError {
  using EGameError::EGameError;
};
// Data that does not decode as the picture it claims to be.
struct EPictureError : EGameError {
  using EGameError::EGameError;
};
// A data file whose content breaks the rules of its format.
struct EDataError : EGameError {
  using EGameError::EGameError;
};

}  // namespace q
