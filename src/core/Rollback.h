#pragma once
// Ending a failed transaction whose failure is reported already.

#include "Connection.h"

#include <exception>

// Rolls back after a failure that is reported already; a rollback that fails as well (the
// transaction never began) has nothing to add.
inline void rollbackAfterFailure(Connection& connection)
{
    try {
        connection.rollback();
    } catch (const std::exception&) {
        return;
    }
}
