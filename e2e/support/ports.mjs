// A loopback port that was free a moment ago; nothing listens on it once answered.
import { createServer } from 'node:net';

export const freePort = () => new Promise((resolve, reject) => {
  const server = createServer().once('error', reject);
  server.listen(0, '127.0.0.1', () => {
    const { port } = server.address();
    server.close(() => resolve(port));
  });
});
