/*
 * Serializes the download settings as an unlabelled sequence of longs and strings, so Read and
 * Write must list the fields in the same order; a field moved in only one of them breaks every
 * file the other writes.
 */
#include "model/ConnectionSettings.h"

#include "model/ArchiveReader.h"
#include "model/ArchiveWriter.h"

namespace tessely {

void ConnectionSettings::Read(ArchiveReader& ar) {
    // Flags are stored as longs: any nonzero value reads as true, and Write only ever emits 1 or
    // 0.
    m_captureResources = ar.ReadLong() != 0;
    m_connectionValue1 = ar.ReadLong();
    m_connectionValue2 = ar.ReadLong();
    m_connectionValue3 = ar.ReadLong();
    m_connectionValue4 = ar.ReadLong();
    m_attemptCount = ar.ReadLong();
    m_retryWithoutLimit = ar.ReadLong() != 0;
    m_accessValue = ar.ReadLong();
    m_accessName = ar.ReadString();
    m_accessText = ar.ReadString();
    m_proxyAuthentication = ar.ReadLong() != 0;
    m_proxyUserName = ar.ReadString();
    m_proxyPassword = ar.ReadString();
}

void ConnectionSettings::Write(ArchiveWriter& ar) const {
    ar.WriteLong(m_captureResources ? 1 : 0);
    ar.WriteLong(m_connectionValue1);
    ar.WriteLong(m_connectionValue2);
    ar.WriteLong(m_connectionValue3);
    ar.WriteLong(m_connectionValue4);
    ar.WriteLong(m_attemptCount);
    ar.WriteLong(m_retryWithoutLimit ? 1 : 0);
    ar.WriteLong(m_accessValue);
    ar.WriteString(m_accessName);
    ar.WriteString(m_accessText);
    ar.WriteLong(m_proxyAuthentication ? 1 : 0);
    ar.WriteString(m_proxyUserName);
    ar.WriteString(m_proxyPassword);
}

}  // namespace tessely
