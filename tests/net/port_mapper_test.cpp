// The mapper against a gateway on loopback that answers as each test needs: the
// whole road, a silent network, malformed and hostile replies, oversized ones, and
// the action's failures. Every search goes to the loopback gateway, never to the
// SSDP group.
#include "net/port_mapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/timer.h"
#include "net/async_socket.h"
#include "tests/net/fake_upnp_gateway.h"
#include "tests/support/alert_capture.h"
#include "tests/support/loop_pump.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using Lines = std::vector<std::string>;

// The context is the Lines vector given with the callback, so that vector must live as long as the
// mapper can still write to its journal.
void RecordLine(void* context, const char* text, size_t length) {
  static_cast<Lines*>(context)->emplace_back(text, length);
}

// A complete search reply in which only the location varies, so a test that passes a bad location
// knows what the mapper objects to.
std::string SearchReply(const std::string& location) {
  return "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\n"
         "ST: urn:schemas-upnp-org:service:WANIPConnection:1\r\n"
         "USN: uuid:3e0b1c2a::urn:schemas-upnp-org:service:WANIPConnection:1\r\nEXT:\r\nSERVER: test/1.0\r\n"
         "LOCATION: " +
         location + "\r\n\r\n";
}

// The gateway puts its HTTP port in place of "{port}" when it sends the reply; the number is not
// known when this constant is built.
const std::string GoodLocation = "http://127.0.0.1:{port}/rootDesc.xml";

// The length is counted before the gateway replaces "{port}", so it is exact only for a body
// without that mark. The gateway closes the connection after such a reply, which marks its end as
// well.
std::string HttpReply(const std::string& status, const std::string& body) {
  return "HTTP/1.1 " + status + "\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The service sits three devices deep, so the mapper has to find it below the root device. Both
// arguments go in unescaped, which lets a test place line breaks and other control characters
// inside the control URL.
std::string DescriptionXml(const std::string& serviceType, const std::string& controlUrl) {
  return "<?xml version=\"1.0\"?>\r\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\"><device><deviceList><device>"
         "<deviceList><device><serviceList><service><serviceType>" +
         serviceType +
         "</serviceType><serviceId>urn:upnp-org:serviceId:WANIPConn1</serviceId><SCPDURL>/WANIPCn.xml</SCPDURL>"
         "<controlURL>" +
         controlUrl +
         "</controlURL></service></serviceList></device></deviceList></device></deviceList></device></root>";
}

const std::string IpService = "urn:schemas-upnp-org:service:WANIPConnection:1";

std::string Description(const std::string& controlUrl = "/ctl/IPConn") {
  return HttpReply("200 OK", DescriptionXml(IpService, controlUrl));
}

const std::string ActionOk = HttpReply(
    "200 OK",
    "<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:AddPortMappingResponse "
    "xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\"/></s:Body></s:Envelope>\r\n");

class PortMapperTest : public ::testing::Test {
 protected:
  // Each test gets a new fixture and so a gateway with empty lists of searches and requests. The
  // socket layer is set up before any mapper exists; the mapper itself is made by Start, after the
  // test has told the gateway what to answer.
  void SetUp() override {
    SocketLayerInit();
    request.protocol = PString::From("TCP");
    request.internalClient = PString::From("127.0.0.1");
    request.description = PString::From("Tandrel");
    request.externalPort = 10200;
    request.internalPort = 10200;
    request.enabled = 1;
  }

  // A fresh mapper searching at target (the fixture's gateway by default).
  void Start() { Start(gateway); }
  // The journal and the search address must be set before PortMapperStart, which sends the first
  // search and writes its first lines before it returns. Without the address the mapper would keep
  // its default, SearchAddressText, and search outside the loopback gateway. A test may call this
  // several times; each call replaces the mapper.
  void Start(const testing::FakeUpnpGateway& target) {
    mapper.reset(PortMapperCreate());
    PortMapperSetJournal(mapper.get(), RecordLine, &lines);
    std::string search = target.SearchAddress();
    PortMapperSetSearchAddress(mapper.get(), search.data(), search.size());
    PortMapperStart(mapper.get(), &request);
  }

  // Looks through the whole journal each time, so a line that is already there counts at once. A
  // test that runs several mappers therefore clears the lines before each start.
  bool PumpUntilLine(const std::string& line, uint32_t timeoutMs = 5000) {
    return testing::PumpUntil(
        [&] {
          for (const std::string& item : lines)
            if (item == line) return true;
          return false;
        },
        timeoutMs);
  }

  // Runs the loop a little longer to show that nothing more happens.
  void PumpAWhile(uint32_t ms = 150) { testing::PumpUntil([] { return false; }, ms); }

  std::string Connecting(const std::string& host) const { return "Connecting to router at " + host + "...\r"; }

  // The journal of a run that got as far as the description request.
  Lines UpToDescriptionRequest() const {
    return {"Requesting port 10200 be mapped...\r", JournalSentDiscover, JournalGoodDiscover,
            Connecting(gateway.HttpHost()), JournalConnected, JournalSentDescRequest};
  }
  // Ten lines in all: the six up to the description request and four more. Tests that look only at
  // the end of a run skip these ten. The second "Connecting" line is there because the action goes
  // out on a connection of its own.
  Lines UpToAction() const {
    Lines road = UpToDescriptionRequest();
    // The items are all made std::string because a braced list in a range-for needs one common
    // type.
    for (const std::string& line :
         {std::string(JournalGoodDesc), Connecting(gateway.HttpHost()), std::string(JournalConnected),
          std::string(JournalSentAction)})
      road.push_back(line);
    return road;
  }

  // Members are destroyed in reverse order, so the mapper goes first, while the lines it writes to
  // and the gateway it talks to still exist. Keep the mapper last.
  testing::FakeUpnpGateway gateway;
  PortMappingRequest request;
  Lines lines;
  OwnedPortMapper mapper;
};

// The plain successful run, compared whole: the journal, the one search, and both HTTP requests
// byte for byte.
TEST_F(PortMapperTest, WholeRoadToTheGateway) {
  testing::AlertCapture alerts;
  gateway.AnswerSearches({SearchReply(GoodLocation)});
  gateway.AnswerRequests({Description(), ActionOk});
  Start();
  ASSERT_TRUE(PumpUntilLine(JournalDone));
  Lines road = UpToAction();
  road.push_back(JournalDone);
  EXPECT_EQ(lines, road);

  ASSERT_EQ(gateway.Searches().size(), 1u);
  EXPECT_EQ(gateway.Searches()[0], SearchDatagram());
  Lines requests = gateway.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The expected requests are built with the mapper's own functions, so this checks which host,
  // path and body are used and that nothing else is sent, not the wording of the requests.
  EXPECT_EQ(requests[0], DescriptionRequest(PString::From(gateway.HttpHost()), PString::From("/rootDesc.xml")));
  std::string body = SoapBody(request);
  EXPECT_EQ(requests[1],
            ActionHeader(PString::From(gateway.HttpHost()), PString::From("/ctl/IPConn"), body.size()) + body);

  // A finished run lets go of its sockets, timer and reply buffer although the mapper object
  // itself lives on.
  EXPECT_EQ(mapper->httpSocket, nullptr);
  EXPECT_EQ(mapper->discoverySocket, nullptr);
  EXPECT_FALSE(TimerIsRunning(mapper->discoveryTimer));
  EXPECT_EQ(mapper->reply.length, 0u);
  EXPECT_TRUE(alerts.shown().empty());
}

// The gateway has been given no search replies, so it records the searches and stays silent.
TEST_F(PortMapperTest, FourSearchesThenTheFailureAndALateReplyIsStillTaken) {
  Start();
  // The searches are spread over seconds, so this wait is longer than the default of 5000 ms.
  ASSERT_TRUE(PumpUntilLine(JournalNoRouter, 6000));
  EXPECT_EQ(lines, (Lines{"Requesting port 10200 be mapped...\r", JournalSentDiscover, JournalSentDiscover,
                          JournalSentDiscover, JournalSentDiscover, JournalNoRouter}));
  Lines searches = gateway.Searches();
  ASSERT_EQ(searches.size(), 4u);
  for (const std::string& search : searches) EXPECT_EQ(search, SearchDatagram());
  // Giving up stops the timer but keeps the discovery socket open, and that socket is how a late
  // reply can still arrive.
  EXPECT_FALSE(TimerIsRunning(mapper->discoveryTimer));
  ASSERT_NE(mapper->discoverySocket, nullptr);

  // The HTTP replies must be in place before the late search reply goes out, because the mapper
  // connects as soon as it has taken that one.
  gateway.AnswerRequests({Description(), ActionOk});
  gateway.SendToSearcher(SearchReply(GoodLocation));
  ASSERT_TRUE(PumpUntilLine(JournalDone));
  EXPECT_EQ(lines[6], JournalGoodDiscover);
  EXPECT_EQ(gateway.Searches().size(), 4u);
}

TEST_F(PortMapperTest, UnusableSearchRepliesAreSkippedUntilAGoodOne) {
  std::string service = "ST: urn:schemas-upnp-org:service:WANIPConnection:1\r\n";
  // Each of these must cost one JournalBadDiscover line and leave the mapper listening: a
  // notification instead of a response, another service type, no location, a location without a
  // host, and control characters in the URL.
  Lines bad = {
      "NOTIFY * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\n\r\n",
      "HTTP/1.1 200 OK\r\nST: upnp:rootdevice\r\nLOCATION: http://127.0.0.1:{port}/rootDesc.xml\r\n\r\n",
      "HTTP/1.1 200 OK\r\n" + service + "\r\n",
      SearchReply("/rootDesc.xml"),  // a path alone names no host yet
      SearchReply("http:///"),
      SearchReply("http://127.0.0.1:{port}/root\nDesc.xml"),
      SearchReply("http://127.0.0.1:{port}/root\rHost: evil"),
      SearchReply("http://127.0.0.1:{port}\x01/rootDesc.xml"),
      SearchReply("http://127.0.0.1:{port}/a\tb"),
  };
  // A copy, so that bad.size() still gives the number of rejections to expect after the good reply
  // is added.
  Lines replies = bad;
  // Written "Location:" and in other letters: case is ignored.
  replies.push_back("HTTP/1.1 200 OK\r\nst: URN:SCHEMAS-UPNP-ORG:SERVICE:WANIPCONNECTION:1\r\nLocation: " +
                    GoodLocation + "\r\n\r\n");
  // This reply is usable but comes after the one already chosen. Taking it would send the mapper
  // to port 1 and the run would not reach JournalDone.
  replies.push_back(SearchReply("http://127.0.0.1:1/never-taken"));
  gateway.AnswerSearches(replies);
  gateway.AnswerRequests({Description(), ActionOk});
  Start();
  ASSERT_TRUE(PumpUntilLine(JournalDone));
  Lines expected = {"Requesting port 10200 be mapped...\r", JournalSentDiscover};
  expected.insert(expected.end(), bad.size(), JournalBadDiscover);
  expected.push_back(JournalGoodDiscover);
  // Guards the slice below, which would run past the end of a shorter journal.
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(expected.size())), expected);
  EXPECT_EQ(lines.back(), JournalDone);
  // Nothing of the rejected replies reached a request.
  EXPECT_EQ(gateway.Requests()[0].substr(0, 22), "GET /rootDesc.xml HTTP");
}

TEST_F(PortMapperTest, DescriptionsWithoutAUsableControlUrlEndTheRun) {
  // A line break in the host, the control character 0x7F in the host, and no host at all. The
  // first would add a header line of its own if it were copied into a request.
  const std::string badHosts[] = {"http://127.0.0.1:{port}\r\nX-Injected: 1/ctl", "http://127.0.0.1\x7f:{port}/ctl",
                                  "http:///"};
  const std::string cases[] = {
      // A router that offers only a PPP connection.
      HttpReply("200 OK", DescriptionXml("urn:schemas-upnp-org:service:WANPPPConnection:1", "/ctl/PPPConn")),
      HttpReply("200 OK", "<root><device></device></root>"),
      HttpReply("404 Not Found", ""),
      Description("/ctl/IPConn\r\nX-Injected: 1"),
      Description("/ctl\nIPConn"),
      Description(badHosts[0]),
      Description(badHosts[1]),
      Description(badHosts[2]),
      "",  // closed without a reply
  };
  // Each case has its own gateway, so its request count starts at zero. ActionOk waits as a second
  // reply: if the mapper went on after a bad description, the extra request would be answered and
  // counted.
  for (const std::string& description : cases) {
    SCOPED_TRACE(description);
    lines.clear();
    testing::FakeUpnpGateway own;
    own.AnswerSearches({SearchReply(GoodLocation)});
    own.AnswerRequests({description, ActionOk});
    Start(own);
    ASSERT_TRUE(PumpUntilLine(JournalBadDesc));
    PumpAWhile(50);
    EXPECT_EQ(lines.back(), JournalBadDesc);
    // Six lines up to the description request, then JournalBadDesc and nothing more.
    EXPECT_EQ(lines.size(), 7u);
    EXPECT_EQ(own.Requests().size(), 1u);
    EXPECT_EQ(mapper->httpSocket, nullptr);
  }
}

TEST_F(PortMapperTest, ARefusedConnectionEndsAsAnIncompatibleDescription) {
  uint16_t closedPort;
  {
    // Leaving the block closes this gateway's listening socket, which yields a port number on
    // which nothing listens any longer.
    testing::FakeUpnpGateway gone;
    closedPort = gone.HttpPort();
  }
  gateway.AnswerSearches({SearchReply("http://127.0.0.1:" + std::to_string(closedPort) + "/rootDesc.xml")});
  Start();
  ASSERT_TRUE(PumpUntilLine(JournalBadDesc));
  // There is no JournalConnected line: a failed connection ends the run with the same line as an
  // unusable description.
  EXPECT_EQ(lines, (Lines{"Requesting port 10200 be mapped...\r", JournalSentDiscover, JournalGoodDiscover,
                          Connecting("127.0.0.1:" + std::to_string(closedPort)), JournalBadDesc}));
}

TEST_F(PortMapperTest, AnAbsoluteControlUrlChangesTheRouterHost) {
  gateway.AnswerSearches({SearchReply(GoodLocation)});
  // A host name this time, looked up as any other.
  gateway.AnswerRequests({Description("http://localhost:{port}//ctl/IPConn"), ActionOk});
  Start();
  ASSERT_TRUE(PumpUntilLine(JournalDone));
  std::string named = "localhost:" + std::to_string(gateway.HttpPort());
  EXPECT_EQ(lines[7], Connecting(named));
  ASSERT_EQ(gateway.Requests().size(), 2u);
  // The URL has two slashes after the host, and the request path starts with one.
  std::string start = "POST /ctl/IPConn HTTP/1.1\r\nHost: " + named + "\r\n";
  EXPECT_EQ(gateway.Requests()[1].substr(0, start.size()), start);
}

// The size is that of the whole reply, head included. Blanks fill the gap and the XML comes last,
// so the service is found only if everything is read. No length is announced; the close ends the
// reply. The size must be at least that of head and XML together, or the unsigned subtraction
// wraps around.
std::string DescriptionOfSize(size_t size) {
  std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
  std::string xml = DescriptionXml(IpService, "/ctl/IPConn");
  return head + std::string(size - head.size() - xml.size(), ' ') + xml;
}

TEST_F(PortMapperTest, ADescriptionOfTheLimitIsReadAndOneByteMoreStopsTheRun) {
  gateway.AnswerSearches({SearchReply(GoodLocation)});
  gateway.AnswerRequests({DescriptionOfSize(ReplySizeLimit), ActionOk});
  Start();
  ASSERT_TRUE(PumpUntilLine(JournalDone));

  lines.clear();
  testing::FakeUpnpGateway big;
  big.AnswerSearches({SearchReply(GoodLocation)});
  big.AnswerRequests({DescriptionOfSize(ReplySizeLimit + 1), ActionOk});
  Start(big);
  // The oversized reply adds no journal line to wait for, so the test waits until the gateway is
  // through with the connection, then pumps on to show that the journal stays silent.
  ASSERT_TRUE(testing::PumpUntil([&] { return big.FinishedConnections() == 1; }));
  PumpAWhile();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines.back(), JournalSentDescRequest);
  EXPECT_EQ(big.Requests().size(), 1u);
  // What had been read is dropped and the socket is closed, yet the mapper still holds the socket
  // object, unlike after a completed run.
  EXPECT_EQ(mapper->reply.length, 0u);
  EXPECT_EQ(SocketState(mapper->httpSocket), SocketClosed);
}

TEST_F(PortMapperTest, TheActionsAnswerIsJournalled) {
  const std::string fault = HttpReply(
      "500 Internal Server Error",
      "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault><faultcode>s:Client"
      "</faultcode><faultstring>UPnPError</faultstring><detail><UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\">"
      "<errorCode>718</errorCode><errorDescription>ConflictInMappingEntry</errorDescription></UPnPError></detail>"
      "</s:Fault></s:Body></s:Envelope>");
  // JournalDone means that an answer came, not that the port was mapped: a refusal adds a second
  // line. That line gives the UPnP error when the body has one, otherwise the answer's first line,
  // with the control character shown as '?'. A connection closed without an answer gives
  // JournalDisconnected instead.
  struct Case {
    std::string reply;
    Lines ending;
  } cases[] = {
      {ActionOk, {JournalDone}},
      {fault, {JournalDone, "Router answered with UPnP error 718: ConflictInMappingEntry\r"}},
      {HttpReply("404 Not Found", ""), {JournalDone, "Router answered: HTTP/1.1 404 Not Found\r"}},
      {"\x1B[31mnot http at all", {JournalDone, "Router answered: ?[31mnot http at all\r"}},
      {"", {JournalDisconnected}},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.reply);
    lines.clear();
    testing::FakeUpnpGateway own;
    own.AnswerSearches({SearchReply(GoodLocation)});
    own.AnswerRequests({Description(), item.reply});
    Start(own);
    ASSERT_TRUE(PumpUntilLine(item.ending[0]));
    // The first ending line satisfies the wait, so the loop runs on a little to let a second one
    // arrive.
    PumpAWhile(50);
    ASSERT_EQ(lines.size(), 10 + item.ending.size());
    EXPECT_EQ(Lines(lines.begin() + 10, lines.end()), item.ending);
    EXPECT_EQ(mapper->httpSocket, nullptr);
  }
}

TEST_F(PortMapperTest, AnOversizedActionAnswerStopsTheRun) {
  gateway.AnswerSearches({SearchReply(GoodLocation)});
  // The body alone has the size of the limit, so the head in front of it takes the reply over.
  gateway.AnswerRequests({Description(), HttpReply("200 OK", std::string(ReplySizeLimit, 'x'))});
  Start();
  ASSERT_TRUE(testing::PumpUntil([&] { return gateway.FinishedConnections() == 2; }));
  PumpAWhile();
  EXPECT_EQ(lines, UpToAction());
}

TEST_F(PortMapperTest, AFailingStepIsJournalledAsItsLongText) {
  testing::AlertCapture alerts;
  // Set up by hand because Start would give the mapper the gateway's address.
  mapper.reset(PortMapperCreate());
  PortMapperSetJournal(mapper.get(), RecordLine, &lines);
  // No address to send the search to: the send raises, and the run stops there.
  PortMapperSetSearchAddress(mapper.get(), "", 0);
  PortMapperStart(mapper.get(), &request);
  // The journal is expected to hold the text FormatError makes for this error, so the test does
  // not repeat the wording.
  SError error{ErrInvalidValue};
  char text[512];
  std::string longText(text, FormatError(&error, text, sizeof text));
  // The error does not leave PortMapperStart: it becomes a journal line in place of the search
  // line. The mapper counts as started, but no timer is left to search again.
  EXPECT_EQ(lines, (Lines{"Requesting port 10200 be mapped...\r", longText + "\r"}));
  EXPECT_TRUE(mapper->started);
  EXPECT_FALSE(TimerIsRunning(mapper->discoveryTimer));
  EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(PortMapperTest, ArgumentsAndASecondStart) {
  EXPECT_EQ(testing::RaisedCode([&] { PortMapperStart(nullptr, &request); }), ErrInvalidValue);
  EXPECT_EQ(testing::RaisedCode([&] { PortMapperSetJournal(nullptr, RecordLine, &lines); }), ErrInvalidValue);
  // A mapper that has been created but not started holds no sockets and no timer.
  OwnedPortMapper idle(PortMapperCreate());
  EXPECT_EQ(idle->discoverySocket, nullptr);
  EXPECT_EQ(idle->httpSocket, nullptr);
  EXPECT_EQ(idle->discoveryTimer, nullptr);
  EXPECT_FALSE(idle->started);
  EXPECT_EQ(idle->attempts, 0);
  EXPECT_EQ(idle->searchAddress, SearchAddressText);
  EXPECT_EQ(testing::RaisedCode([&] { PortMapperStart(idle.get(), nullptr); }), ErrInvalidValue);
  PortMapperDestroy(nullptr);

  Start();
  // The loop has not run since Start, so all of this is the work of PortMapperStart itself.
  EXPECT_TRUE(mapper->started);
  EXPECT_EQ(mapper->attempts, 1);
  EXPECT_TRUE(TimerIsRunning(mapper->discoveryTimer));
  EXPECT_EQ(testing::RaisedCode([&] { PortMapperStart(mapper.get(), &request); }), ErrProtocolBreach);
  // The refused second start wrote nothing: the two lines are the request and the first search.
  EXPECT_EQ(lines.size(), 2u);
}

// An HTTP/1.1 answer that leaves the connection open for the next request.
std::string KeptOpen(const std::string& status, const std::string& lengthField, const std::string& body,
                     const std::string& after = "") {
  // "{keep}" is for the gateway, which strips it before sending. The length field is passed as a
  // whole header line, so a test can send a wrong one, or several; the last argument adds bytes
  // beyond the announced body.
  return "{keep}HTTP/1.1 " + status + "\r\nContent-Type: text/xml\r\n" + lengthField + "\r\n\r\n" + body + after;
}

std::string LengthOf(const std::string& body) { return "Content-Length: " + std::to_string(body.size()); }

TEST_F(PortMapperTest, AnswersOnConnectionsKeptOpenEndWithTheirAnnouncedBody) {
  const std::string description = DescriptionXml(IpService, "/ctl/IPConn");
  const std::string answer = "<s:Envelope><s:Body><u:AddPortMappingResponse/></s:Body></s:Envelope>";
  const std::string fault = "<UPnPError><errorCode>718</errorCode><errorDescription>Conflict</errorDescription>";
  struct Case {
    std::string description;
    std::string action;
    Lines ending;
  } cases[] = {
      {KeptOpen("200 OK", LengthOf(description), description), KeptOpen("200 OK", LengthOf(answer), answer),
       {JournalDone}},
      // Any letter case and blanks around the number; bytes after the body are not part of it.
      {KeptOpen("200 OK", "content-length:  " + std::to_string(description.size()) + " ", description, "<junk"),
       KeptOpen("500 Internal Server Error", LengthOf(fault), fault, "HTTP/1.1 200 OK"),
       {JournalDone, "Router answered with UPnP error 718: Conflict\r"}},
      {KeptOpen("200 OK", LengthOf(description), description), KeptOpen("404 Not Found", "Content-Length: 0", ""),
       {JournalDone, "Router answered: HTTP/1.1 404 Not Found\r"}},
  };
  // The gateway does not close these connections, so a mapper that waited for the close would
  // never write the ending lines.
  for (const Case& item : cases) {
    SCOPED_TRACE(item.action);
    lines.clear();
    testing::FakeUpnpGateway own;
    own.AnswerSearches({SearchReply(GoodLocation)});
    own.AnswerRequests({item.description, item.action});
    Start(own);
    ASSERT_TRUE(PumpUntilLine(item.ending[0]));
    PumpAWhile(50);
    ASSERT_EQ(lines.size(), 10 + item.ending.size());
    EXPECT_EQ(Lines(lines.begin() + 10, lines.end()), item.ending);
    EXPECT_EQ(mapper->httpSocket, nullptr);
    // Kept connections do not count as finished, so zero shows that the announced length ended
    // both replies.
    EXPECT_EQ(own.FinishedConnections(), 0u) << "the gateway closed a connection itself";
  }
}

TEST_F(PortMapperTest, AnAnswerWithoutAUsableLengthOnAConnectionKeptOpenEndsWithTheClose) {
  const std::string answer = "<s:Envelope><s:Body><u:AddPortMappingResponse/></s:Body></s:Envelope>";
  // In the last three, a plausible length is present but must not be relied on: a second one
  // contradicts it, chunked encoding is announced too, or the head is longer than ReplyHeadLimit.
  const std::string fields[] = {
      "Content-Length: 99999999999999999999999999999",  // more than any reply may hold
      "Content-Length: 4000",                             // more than comes
      "Content-Length: 12abc",
      "Content-Length: " + std::to_string(answer.size()) + "\r\nContent-Length: 1",
      "Transfer-Encoding: chunked\r\n" + LengthOf(answer),
      "X-Padding: " + std::string(ReplyHeadLimit, 'p') + "\r\n" + LengthOf(answer),
  };
  for (const std::string& field : fields) {
    SCOPED_TRACE(field.substr(0, 60));
    lines.clear();
    // Held by pointer so that the test can destroy the gateway, and thereby close the kept
    // connection, while the mapper is still waiting.
    auto own = std::make_unique<testing::FakeUpnpGateway>();
    own->AnswerSearches({SearchReply(GoodLocation)});
    own->AnswerRequests({Description(), KeptOpen("200 OK", field, answer)});
    Start(*own);
    // Two answers are the description, whose connection is closed, and the action's reply, whose
    // connection stays open.
    ASSERT_TRUE(testing::PumpUntil([&] { return own->AnsweredConnections() == 2; }));
    PumpAWhile();
    // The whole answer has been sent, but with no length to go by the mapper must still be
    // waiting: ten lines and no ending.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines.back(), JournalSentAction);
    // Nothing is set aside for what the field announces.
    EXPECT_LE(mapper->reply.capacity, 2 * (answer.size() + field.size()) + 4096);
    own.reset();  // closes the connection
    ASSERT_TRUE(PumpUntilLine(JournalDone));
    EXPECT_EQ(mapper->httpSocket, nullptr);
  }
}

TEST_F(PortMapperTest, DestroyedInTheMiddleOfARun) {
  gateway.AnswerSearches({SearchReply(GoodLocation)});
  // The description never comes: the gateway holds the connection and stays silent.
  gateway.AnswerRequests({"{hold}"});
  Start();
  ASSERT_TRUE(PumpUntilLine(JournalSentDescRequest));
  // The mapper goes away with its request unanswered and the connection open. Pumping afterwards
  // gives leftover socket or timer events the chance to show up as extra lines.
  mapper.reset();
  PumpAWhile();
  EXPECT_EQ(lines.size(), 6u);
}

}  // namespace
}  // namespace tandrel
