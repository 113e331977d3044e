#!/usr/bin/python3
"""A stand-in for the update server's file search, for the tests of the update queries.

    updateserver.py ROUTES.json REQUESTS.log

Listens on 127.0.0.1 (a free port), prints "READY <port>" and answers every POST with the reply
that ROUTES.json (read anew for each request) gives for the posted "bizContent"."name":
{"<name>": {"status": 200, "body": <JSON value or text>}, "*": {...}}; a name without a route gets
404. Each request is appended to REQUESTS.log as one JSON line (path, content type, body).
Ends at the end of stdin, so it never outlives the test that started it.
"""
import http.server
import json
import os
import sys
import threading

routes_path, log_path = sys.argv[1], sys.argv[2]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with open(log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps({"path": self.path,
                                  "type": self.headers.get("Content-Type"),
                                  "body": body.decode("utf-8", "replace")}) + "\n")
        try:
            name = json.loads(body)["bizContent"]["name"]
        except (ValueError, KeyError, TypeError):
            name = ""
        with open(routes_path, encoding="utf-8") as f:
            routes = json.load(f)
        reply = routes.get(name, routes.get("*", {"status": 404, "body": ""}))
        data = reply.get("body", "")
        data = (data if isinstance(data, str) else json.dumps(data)).encode("utf-8")
        self.send_response(reply.get("status", 200))
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print("READY", server.server_address[1], flush=True)
threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
server.serve_forever()
