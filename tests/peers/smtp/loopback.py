"""What the scripted SMTP servers share: one connection on 127.0.0.1 with a free port, answered
on a thread of its own by the subclass's `_answer(conn)`; the errors in `ended_by` end it quietly
(the client gave up or closed, which is what the scripts wait for)."""
import socket
import threading


class LoopbackServer:
    ended_by = (OSError,)

    def __init__(self, time_limit):
        self._listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._listener.bind(("127.0.0.1", 0))
        self._listener.listen(1)
        self._listener.settimeout(time_limit)
        self.port = self._listener.getsockname()[1]
        self._done = threading.Event()
        self._thread = threading.Thread(target=self._serve, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._done.set()
        self._listener.close()
        self._thread.join(10)

    def _serve(self):
        try:
            conn, _ = self._listener.accept()
        except OSError:
            return
        with conn:
            conn.settimeout(60)
            try:
                self._answer(conn)
            except self.ended_by:
                pass
