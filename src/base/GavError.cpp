/*
 * Gives each error number a text and carries both in one exception. A GavError made without a
 * description takes the standard one from ErrorDescription. From there it goes one of two ways:
 * ShowError hands number and text to the prompts, or RaiseFault throws it on to end the step that
 * met it.
 */
#include "GavError.h"

#include "Prompts.h"

QString ErrorDescription(int number) {
    // An Err constant without a case here falls to the default text, so a new number needs its own
    // case to be told apart. No branch gives an empty text, which the constructor relies on.
    switch (number) {
        case Err::InvalidCall:
            return QStringLiteral("Invalid procedure call or argument");
        case Err::Overflow:
            return QStringLiteral("Overflow");
        case Err::SubscriptRange:
            return QStringLiteral("Subscript out of range");
        case Err::TypeMismatch:
            return QStringLiteral("Type mismatch");
        case Err::FileNotFound:
            return QStringLiteral("File not found");
        case Err::FileExists:
            return QStringLiteral("File already exists");
        case Err::FileAccess:
            return QStringLiteral("Path/File access error");
        case Err::PathNotFound:
            return QStringLiteral("Path not found");
        case Err::InvalidNull:
            return QStringLiteral("Invalid use of Null");
        // Adjacent pieces join into one literal, so each piece but the last must end with its own
        // space.
        case Err::DuplicateKey:
            return QStringLiteral(
                "This key is already associated with an element of this "
                "collection");
        case Err::PrinterError:
            return QStringLiteral("Printer error");
        case Err::Engine:
            return QStringLiteral("Reserved error");
        case Err::UpdateWithoutEdit:
            return QStringLiteral("Update or CancelUpdate without AddNew or Edit.");
        case Err::NoCurrentRow:
            return QStringLiteral("No current record.");
        case Err::DuplicateRow:
            return QStringLiteral(
                "The changes you requested were not successful because they "
                "would create duplicate values in a unique key.");
        case Err::ReadOnly:
            return QStringLiteral("Couldn't update; database is read-only.");
        case Err::DiskFull:
            return QStringLiteral("Out of disk space or memory.");
        case Err::Damaged:
            return QStringLiteral(
                "Couldn't open the database. It may be damaged or it may not "
                "be a database this program recognizes.");
        case Err::BadAccount:
            return QStringLiteral("Not a valid account name or password.");
        case Err::ConnectionLost:
            return QStringLiteral("Disk or network error.");
        case Err::UnknownQuery:
            return QStringLiteral("The database engine can't find the input table or query.");
        case Err::RowLocked:
            return QStringLiteral("Couldn't save; currently locked by another user.");
        case Err::ItemNotFound:
            return QStringLiteral("Item not found in this collection.");
        case Err::NotPoolDatabase:
            return QStringLiteral(
                "Unrecognized database format: the file is not a pool "
                "database.");
        case Err::ForeignSchema:
            return QStringLiteral(
                "The pool file holds tables, triggers, views or stored queries that are not "
                "the program's own; it was not opened.");
        case Err::RowDeleted:
            return QStringLiteral("Record is deleted.");
        case Err::DatabaseExists:
            return QStringLiteral("Database already exists.");
        // The header marks this number as silent, but it still has a text, so description() and
        // what() have something to give.
        case Err::Cancelled:
            return QStringLiteral("Cancelled");
        default:
            return QStringLiteral("Application-defined or object-defined error");
    }
}

// The members are set in the order the class declares them, and m_what reads m_description, so
// m_description must stay declared before it. GavError(53) gives "Error 53: File not found". The
// description is filled in last, so a "%1" inside it is kept as text. Building m_what here lets
// what() return a pointer without any work that could throw; the pointer is good as long as the
// error object lives.
GavError::GavError(int number, QString description)
    : m_number(number),
      m_description(description.isEmpty() ? ErrorDescription(number) : std::move(description)),
      m_what(QStringLiteral("Error %1: %2").arg(number).arg(m_description).toStdString()) {}

// Passes the error's own description along, so a text given by whoever raised it is shown instead
// of the standard one for the number.
void ShowError(const GavError& e) {
    ShowErrorMessage(e.number(), e.description());
}

// Throws a copy, so the caller's error need not outlive the call. The copy is a plain GavError,
// even when e refers to a derived class.
void RaiseFault(const GavError& e) {
    throw e;
}
