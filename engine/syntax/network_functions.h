// The network function classes: hostName, hostAddress, peerAddress, hostAddressToName,
// hostNameToAddress, openSockets and httpProxyForURL.
#pragma once

void QdSyntaxRegisterNetworkFunctions();
