#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <string>

// Error numbers the program reports; engine errors map onto them in GavError.cpp.
namespace Err {
constexpr int InvalidCall = 5;           // invalid procedure call or argument
constexpr int Overflow = 6;              // value out of range for its type
constexpr int SubscriptRange = 9;        // subscript out of range
constexpr int TypeMismatch = 13;         // type mismatch
constexpr int FileNotFound = 53;         // file not found
constexpr int FileExists = 58;           // file already exists (and was kept)
constexpr int FileAccess = 75;           // path/file access error
constexpr int PathNotFound = 76;         // path not found
constexpr int InvalidNull = 94;          // invalid use of Null
constexpr int DuplicateKey = 457;        // key already in the collection
constexpr int PrinterError = 482;        // printer error (silent)
constexpr int Engine = 3000;             // other engine error
constexpr int NoCurrentRow = 3021;       // no current record
constexpr int DuplicateRow = 3022;       // duplicate value in a unique key
constexpr int Damaged = 3049;            // database damaged or not recognized
constexpr int BadAccount = 3029;         // not a valid account name or password (server login)
constexpr int ConnectionLost = 3043;     // disk or network error: the server connection is gone
constexpr int UnknownQuery = 3078;       // no such table or stored query
constexpr int UpdateWithoutEdit = 3020;  // Update without AddNew or Edit
constexpr int RowLocked = 3186;          // could not save: locked by another user
constexpr int ItemNotFound = 3265;       // item not found in this collection
constexpr int NotPoolDatabase = 3343;    // unrecognized database format
constexpr int ForeignSchema = 3346;      // a pool file with objects or queries not the program's
constexpr int DiskFull = 3035;           // out of disk space or memory
constexpr int ReadOnly = 3027;           // database is read-only
constexpr int RowDeleted = 3167;         // the current row has been deleted
constexpr int DatabaseExists = 3204;     // the database file already exists
constexpr int Cancelled = 32755;         // dialog cancelled (silent)
}  // namespace Err

// The standard description of an error number.
QString ErrorDescription(int number);

// Raised by the store, the model and the engine; the workflows and front ends catch it and show it.
class GavError : public std::exception {
  public:
    explicit GavError(int number, QString description = {});
    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

  private:
    int m_number;
    QString m_description;
    std::string m_what;
};

// Shows the error through ShowErrorMessage with its own description. Only the workflows and the
// front ends call it: store, model and engine raise their errors instead.
void ShowError(const GavError& e);

// What a caller does with an error that a lower step met part-way and can step past (one row read
// only in part, a count that could not be read): show it and let the step go on (ShowError), or
// raise it and end the step (RaiseFault, the default of every step that takes one).
using OnFault = std::function<void(const GavError&)>;
[[noreturn]] void RaiseFault(const GavError& e);

// Runs step and gives true; an error it raises is shown and gives false. The workflows and front
// ends trap a lower step's error with it.
template <typename F>
bool ShownOnError(F&& step) {
    try {
        step();
        return true;
    } catch (const GavError& e) {
        ShowError(e);
        return false;
    }
}
