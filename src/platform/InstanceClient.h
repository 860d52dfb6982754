#pragma once
// Hands one InstanceMessage to the running instance over its local socket and waits for the
// answer line ("ok\n" or "error\n"), for programs without Qt: tessely-cli, the native-messaging
// host, and a second start of the application.
//
// Every step is bounded by the one time-out given; the call never blocks past it, retries
// after signals, finishes partial writes, and never raises SIGPIPE on a closed connection.

#include <string>

#include "platform/InstanceMessage.h"

namespace tessely {

class InstanceClient {
public:
    enum class Outcome {
        Accepted,    // the instance took the message
        Refused,     // the instance answered that it could not use the message
        NoInstance,  // nothing listens on the socket
        NoAnswer,    // no answer in time, or the connection closed without one
        Failed,      // the message or the socket path is unusable, or the socket failed
    };

    struct Result {
        Outcome outcome = Outcome::Failed;
        // Why it was not accepted, for a message to the user; empty when accepted.
        std::string error;

        bool Accepted() const { return outcome == Outcome::Accepted; }
    };

    // To InstanceSocket::DefaultSocketPath().
    static Result Send(const InstanceMessage& message, int timeoutMs);
    static Result Send(const InstanceMessage& message, int timeoutMs,
                       const std::string& socketPath);
};

}  // namespace tessely
