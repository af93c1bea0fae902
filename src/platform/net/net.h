#pragma once
// The event loop and TCP over the loopback, in one include.
#include "platform/net/conn.h"
#include "platform/net/copy.h"
#include "platform/net/listener.h"
#include "platform/net/task.h"
#include "platform/result.h"
