#pragma once
// The base query of the open order lines, shared by the open-lines list and the order window.

#include <QString>

// The base query of the open order lines, ending with a condition so that callers append theirs with
// " and ..."; its one parameter is :agentid. The order window looks up open lines of an article with it.
QString openItemsBaseSql();
