/*
 * Pins down the text side of asking a router for a port mapping: the search datagram and its
 * reply, the URLs, the device description, the SOAP request and the router's answer. The functions
 * work on text in memory, so no socket is needed. One step feeds the next: a location found in a
 * search reply may start with a space, which SplitUrl skips, and the host and path it yields suit
 * the request texts.
 */
#include "net/upnp_protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace tandrel {
namespace {

TEST(UpnpProtocol, SearchDatagramByteForByte) {
  EXPECT_EQ(SearchDatagram(),
            "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 1\r\n"
            "ST: urn:schemas-upnp-org:service:WANIPConnection:1\r\n\r\n");
  EXPECT_EQ(SearchDatagram().size(), 132u);
}

TEST(UpnpProtocol, SearchReplyLocation) {
  const std::string service = "ST: urn:schemas-upnp-org:service:WANIPConnection:1\r\n";
  // The url is the text right after the colon up to the line break, with a leading space left in,
  // as the first case shows. The header name and the service name both match whatever their case.
  struct Case {
    std::string reply;
    bool found;
    std::string url;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\n" + service + "LOCATION: http://10.77.0.1:5000/rootDesc.xml\r\nSERVER: x\r\n\r\n", true,
       " http://10.77.0.1:5000/rootDesc.xml"},
      {"HTTP/1.1 200 OK\r\n" + service + "Location:http://h/d.xml\r\n\r\n", true, "http://h/d.xml"},
      {"HTTP/1.1 200 OK\r\nst: URN:SCHEMAS-UPNP-ORG:SERVICE:WANIPCONNECTION:1\r\nlocation: /x\r\n", true, " /x"},
      // The service named nowhere: a reply to some other search.
      {"HTTP/1.1 200 OK\r\nST: urn:schemas-upnp-org:service:WANPPPConnection:1\r\nLOCATION: http://h/\r\n", false,
       ""},
      // No line break after the location.
      {"HTTP/1.1 200 OK\r\n" + service + "LOCATION: http://h/d.xml", false, ""},
      // The header must start a line.
      {"HTTP/1.1 200 OK\r\n" + service + "X-LOCATION: http://h/d.xml\r\n", false, ""},
      {"", false, ""},
  };
  for (const Case& item : cases) {
    std::string_view url;
    EXPECT_EQ(FindSearchLocation(item.reply.data(), item.reply.size(), &url), item.found) << item.reply;
    if (item.found) {
      EXPECT_EQ(url, item.url) << item.reply;
    }
  }
}

TEST(UpnpProtocol, SplittingUrls) {
  struct Case {
    const char* url;
    const char* hostBefore;
    const char* host;
    const char* path;
  } cases[] = {
      {"http://192.168.0.1:5431/desc.xml", "", "192.168.0.1:5431", "/desc.xml"},
      {"/ctl/IPConn", "192.168.0.1:5431", "192.168.0.1:5431", "/ctl/IPConn"},
      {"  http://10.0.0.1///a//b", "", "10.0.0.1", "/a//b"},
      {"http://10.0.0.1", "old", "10.0.0.1", "/"},
      {"http:10.0.0.1:80/x", "", "10.0.0.1:80", "/x"},
      {"router.lan/desc", "old", "", "/"},  // no scheme: nothing is left for the host
      {"http:///x", "old", "x", "/"},  // all the slashes after the scheme go
      {"", "old", "", "/"},
  };
  for (const Case& item : cases) {
    PString host = PString::From(item.hostBefore);
    PString path = PString::From("/before");
    SplitUrl(item.url, &host, &path);
    EXPECT_EQ(host.View(), item.host) << item.url;
    EXPECT_EQ(path.View(), item.path) << item.url;
  }
}

TEST(UpnpProtocol, SplitKeepsHostAndPathWithinTheirLimits) {
  PString host, path;
  // Both parts are longer than their limits and are cut, not refused: 120 characters of host
  // become 95, and the 301 of the path, slash included, become 255.
  std::string url = "http://" + std::string(120, 'h') + "/" + std::string(300, 'p');
  SplitUrl(url, &host, &path);
  EXPECT_EQ(host.View(), std::string(95, 'h'));
  EXPECT_EQ(path.View(), "/" + std::string(254, 'p'));
}

// The description miniupnpd serves, cut to its services.
const char* const GatewayDescription =
    "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n"
    "<?xml version=\"1.0\"?><root><device><serviceList>"
    "<service><serviceType>urn:schemas-upnp-org:service:Layer3Forwarding:1</serviceType>"
    "<controlURL>/ctl/L3F</controlURL></service></serviceList>"
    "<deviceList><device><deviceList><device><serviceList><service>"
    "<serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType>"
    "<serviceId>urn:upnp-org:serviceId:WANIPConn1</serviceId><SCPDURL>/WANIPCn.xml</SCPDURL>"
    "<controlURL>/ctl/IPConn</controlURL><eventSubURL>/evt/IPConn</eventSubURL>"
    "</service></serviceList></device></deviceList></device></deviceList></device></root>";

TEST(UpnpProtocol, ControlUrlOfTheIpConnectionService) {
  // The control URL must be the one that follows the matching service type: /ctl/IPConn is taken
  // though /ctl/L3F stands earlier in the text. Version 2 of the service matches as well, tag
  // names match in any case, and a control URL without its closing tag is not found.
  struct Case {
    std::string description;
    bool found;
    std::string url;
  } cases[] = {
      {GatewayDescription, true, "/ctl/IPConn"},
      {"<SERVICETYPE>urn:schemas-upnp-org:service:wanipconnection:2</SERVICETYPE><ControlURL>"
       "http://10.0.0.1:80/c</CONTROLURL>",
       true, "http://10.0.0.1:80/c"},
      // Only a PPP connection: the control URL is there but belongs to another service.
      {"<serviceType>urn:schemas-upnp-org:service:WANPPPConnection:1</serviceType>"
       "<controlURL>/ctl/PPPConn</controlURL>",
       false, ""},
      // The control URL comes before the service type.
      {"<controlURL>/c</controlURL><serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType>", false,
       ""},
      {"<serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType><controlURL>/c", false, ""},
  };
  for (const Case& item : cases) {
    std::string_view url;
    EXPECT_EQ(FindControlUrl(item.description.data(), item.description.size(), &url), item.found)
        << item.description;
    if (item.found) {
      EXPECT_EQ(url, item.url);
    }
  }
}

TEST(UpnpProtocol, ControlCharactersAreNotPlainText) {
  EXPECT_TRUE(IsPlainText("/ctl/IPConn?a=b c"));
  EXPECT_TRUE(IsPlainText("10.0.0.1:5000"));
  // Bytes above 0x7F pass. Where char is signed, 0xE9 is negative, so a plain comparison with the
  // space character would refuse it.
  EXPECT_TRUE(IsPlainText("caf\xE9"));
  for (const char* text : {"/a\r\nX: y", "/a\n", "/a\r", "10.0.0.1\t", "/\x7F", "/\x01"})
    EXPECT_FALSE(IsPlainText(text)) << text;
  // The length is given because a view made from the bare literal would end at the zero byte and
  // test only /a.
  EXPECT_FALSE(IsPlainText(std::string_view("/a\0b", 4)));
}

TEST(UpnpProtocol, ConnectTextDefaultsToPort80) {
  EXPECT_EQ(RouterConnectText(PString::From("10.77.0.1")), "10.77.0.1:80");
  EXPECT_EQ(RouterConnectText(PString::From("10.77.0.1:5000")), "10.77.0.1:5000");
  EXPECT_EQ(RouterConnectText(PString::From("router.lan")), "router.lan:80");
}

TEST(UpnpProtocol, DescriptionRequestAndActionHeader) {
  PString host = PString::From("10.77.0.1:5000");
  EXPECT_EQ(DescriptionRequest(host, PString::From("/rootDesc.xml")),
            "GET /rootDesc.xml HTTP/1.1\r\nHost: 10.77.0.1:5000\r\nAccept: */*\r\nAccept-Language: en\r\n"
            "Connection: close\r\n\r\n");
  EXPECT_EQ(ActionHeader(host, PString::From("/ctl/IPConn"), 611),
            "POST /ctl/IPConn HTTP/1.1\r\nHost: 10.77.0.1:5000\r\nContent-Length: 611\r\n"
            "Content-Type: text/xml; charset=\"utf-8\"\r\n"
            "SOAPACTION: \"urn:schemas-upnp-org:service:WANIPConnection:1#AddPortMapping\"\r\n\r\n");
  // At most 128 characters of each go into the request.
  PString longPath = PString::From("/" + std::string(200, 'p'));
  // A host of 95 characters is the longest that SplitUrl leaves, so it comes through whole while
  // the 201-character path is cut.
  PString longHost = PString::From(std::string(95, 'h'));
  std::string request = DescriptionRequest(longHost, longPath);
  // These are 4 characters for the method and its space, 128 of path and one space, which proves
  // that the path stops at 128.
  EXPECT_EQ(request.substr(0, 4 + 128 + 1), "GET /" + std::string(127, 'p') + " ");
  EXPECT_NE(request.find("Host: " + std::string(95, 'h') + "\r\n"), std::string::npos);
  std::string header = ActionHeader(longHost, longPath, 0);
  EXPECT_EQ(header.substr(0, 5 + 128 + 1), "POST /" + std::string(127, 'p') + " ");
}

TEST(UpnpProtocol, SoapBodyOfTheApplicationsRequest) {
  // The fields remoteHost and leaseDuration keep their initial values, which come out as an empty
  // element and as 0; the elements are written all the same.
  PortMappingRequest request;
  request.protocol = PString::From("TCP");
  request.internalClient = PString::From("10.77.0.2");
  request.description = PString::From("Tandrel");
  request.externalPort = 10200;
  request.internalPort = 10200;
  request.enabled = 1;
  EXPECT_EQ(SoapBody(request),
            "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
            "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\r\n"
            "<s:Body>\r\n"
            "<u:AddPortMapping xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\">\r\n"
            "<NewRemoteHost></NewRemoteHost>\r\n"
            "<NewExternalPort>10200</NewExternalPort>\r\n"
            "<NewProtocol>TCP</NewProtocol>\r\n"
            "<NewInternalPort>10200</NewInternalPort>\r\n"
            "<NewInternalClient>10.77.0.2</NewInternalClient>\r\n"
            "<NewEnabled>1</NewEnabled>\r\n"
            "<NewPortMappingDescription>Tandrel</NewPortMappingDescription>\r\n"
            "<NewLeaseDuration>0</NewLeaseDuration>\r\n"
            "</u:AddPortMapping>\r\n"
            "</s:Body>\r\n"
            "</s:Envelope>\r\n");
}

TEST(UpnpProtocol, SoapBodyCarriesEveryArgument) {
  PortMappingRequest request;
  request.protocol = PString::From("UDP");
  request.remoteHost = PString::From("1.2.3.4");
  request.internalClient = PString::From("192.168.1.5");
  request.description = PString::From("d");
  // This value is above 2147483647, so it would come out negative if it were formatted as a signed
  // 32-bit number.
  request.externalPort = 4000000000u;
  request.internalPort = 7;
  request.leaseDuration = 3600;
  request.enabled = 0;
  std::string body = SoapBody(request);
  // Each element is looked for on its own; their order is pinned by the whole-body comparison in
  // the test before.
  for (const char* element :
       {"<NewRemoteHost>1.2.3.4</NewRemoteHost>\r\n", "<NewExternalPort>4000000000</NewExternalPort>\r\n",
        "<NewProtocol>UDP</NewProtocol>\r\n", "<NewInternalPort>7</NewInternalPort>\r\n",
        "<NewInternalClient>192.168.1.5</NewInternalClient>\r\n", "<NewEnabled>0</NewEnabled>\r\n",
        "<NewPortMappingDescription>d</NewPortMappingDescription>\r\n",
        "<NewLeaseDuration>3600</NewLeaseDuration>\r\n"})
    EXPECT_NE(body.find(element), std::string::npos) << element;
}

TEST(UpnpProtocol, WhatTheActionsAnswerSays) {
  const std::string fault =
      "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/xml\r\n\r\n"
      "<s:Envelope><s:Body><s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring>"
      "<detail><UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>718</errorCode>"
      "<errorDescription>ConflictInMappingEntry</errorDescription></UPnPError></detail></s:Fault>"
      "</s:Body></s:Envelope>";
  // An empty line means success. Otherwise an error code in the body is reported, with its
  // description if there is one, and the status line serves when there is no code. Status 200 must
  // stand as a whole number, so 2000 is a complaint. Control characters turn into question marks,
  // and the error code is kept as text: 7, 0x07, 18 is reported as 7?18.
  struct Case {
    std::string reply;
    std::string line;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n<u:AddPortMappingResponse/>", ""},
      {"http/1.0 200 Fine\n\n", ""},
      {fault, "Router answered with UPnP error 718: ConflictInMappingEntry\r"},
      {"HTTP/1.1 500 X\r\n\r\n<ERRORCODE>606</ERRORCODE>", "Router answered with UPnP error 606\r"},
      {"HTTP/1.1 404 Not Found\r\nServer: x\r\n\r\n", "Router answered: HTTP/1.1 404 Not Found\r"},
      {"HTTP/1.1 2000 Odd\r\n", "Router answered: HTTP/1.1 2000 Odd\r"},
      {"garbage\x01\x1B[2J", "Router answered: garbage??[2J\r"},
      {"HTTP/1.1 500 X\r\n\r\n<errorCode>7\x07" "18</errorCode><errorDescription>a\tb</errorDescription>",
       "Router answered with UPnP error 7?18: a?b\r"},
  };
  for (const Case& item : cases)
    EXPECT_EQ(ActionReplyComplaint(item.reply.data(), item.reply.size()), item.line) << item.reply;
  // This status line is 313 characters long; the first 128 remain, which are the 13 up to the
  // space after 503 and 115 of the x's.
  std::string longStatus = "HTTP/1.1 503 " + std::string(300, 'x') + "\r\n";
  EXPECT_EQ(ActionReplyComplaint(longStatus.data(), longStatus.size()),
            "Router answered: " + longStatus.substr(0, 128) + "\r");
}

TEST(UpnpProtocol, ReplyLengthFromTheHead) {
  // The result counts head and body together: this head is 38 bytes, so 43 is expected whether or
  // not the five body bytes have arrived.
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";
  const std::string spaced = "HTTP/1.1 200 OK\r\nCONTENT-LENGTH:\t7 \r\nServer: x\r\n\r\n";
  // An empty body still gives the nonzero length of the head, so it can't be confused with an
  // unknown length.
  const std::string empty = "HTTP/1.1 200 OK\r\ncontent-length: 0\r\n\r\n";
  const std::string twice = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\n";
  // Zero means that the length can't be told: the head is unfinished or too long, its lines end in
  // bare line feeds, the body is chunked, or the field is missing, malformed or repeated with
  // another value. ReplySizeLimit + 1 stands for a length over the limit, even one with too many
  // digits for an integer. A body of exactly ReplySizeLimit is over it too, since the head counts
  // as well.
  struct Case {
    std::string reply;
    size_t length;
  } cases[] = {
      {head + "hello", head.size() + 5},
      {head, head.size() + 5},  // the body is still to come
      {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", 0},  // nor has the head ended
      {spaced, spaced.size() + 7},
      {empty, empty.size()},
      {twice, twice.size() + 5},
      {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n\r\n", 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\n", 0},
      {"HTTP/1.1 200 OK\r\nX-Content-Length: 5\r\n\r\n", 0},
      {"HTTP/1.1 200 OK\r\nContent-Length 5\r\n\r\n", 0},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n", 0},
      {"HTTP/1.1 200 OK\nContent-Length: 5\n\n", 0},
      {"Content-Length: 5\r\n\r\n", 0},  // a status line, not a field
      {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999999\r\n\r\n", ReplySizeLimit + 1},
      {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(ReplySizeLimit) + "\r\n\r\n", ReplySizeLimit + 1},
      {"HTTP/1.1 200 OK\r\nX: " + std::string(ReplyHeadLimit, 'x') + "\r\nContent-Length: 5\r\n\r\n", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(HttpReplyLength(c.reply.data(), c.reply.size()), c.length) << c.reply.substr(0, 80);
}

}  // namespace
}  // namespace tandrel
